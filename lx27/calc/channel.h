// One LX-27 channel from end to end, with one call and no allocation: the
// entry checks, the band, both divider numbers, their pins and remainders;
// which of the seven crystal bands can program a channel; and the inverse,
// the channel a band, a step and divider numbers give.
#pragma once

#include <cstdint>

#include "lx27/calc/bands.h"
#include "lx27/calc/divider.h"
#include "lx27/calc/entry.h"
#include "lx27/calc/refusal.h"

namespace lx27 {

struct Channel {
  double step_khz = 0;
  double rx_khz = 0;
  double tx_khz = 0;  // the same as rx_khz on a simplex channel
  bool duplex = false;
};

inline Channel Simplex(double step_khz, double khz) {
  return {step_khz, khz, khz, false};
}
inline Channel Duplex(double step_khz, double rx_khz, double tx_khz) {
  return {step_khz, rx_khz, tx_khz, true};
}

struct EntryCheck {
  Refusal refusal = Refusal::kNone;
  Where where = Where::kNone;

  bool ok() const { return refusal == Refusal::kNone; }
};

// The step, then the frequency fields in the order the calculator asks for
// them (RX before TX); the first refusal found.
EntryCheck CheckChannel(const Channel& channel);

struct ChannelResult {
  Refusal refusal = Refusal::kNone;
  Where where = Where::kNone;
  // The crystal pair; nullptr when the entries or the band were refused.
  const CrystalBand* crystals = nullptr;
  // Filled once the entries and the band pass; on kCannotProgram the faults
  // tell which side is out and why.
  DividerPair dividers;

  bool ok() const { return refusal == Refusal::kNone; }
};

// Everything the calculator's result shows for the channel on band 1..7,
// or why it refuses it.
ChannelResult ProgramChannel(const Channel& channel, int band);

// The crystal bands, as a set of band numbers 1..7.
struct BandSet {
  uint8_t bits = 0;  // bit b-1 for band b

  bool Contains(int band) const {
    return band >= 1 && band <= kBandCount && (bits >> (band - 1)) & 1;
  }
  bool empty() const { return bits == 0; }
};

// The bands whose crystals can program the channel; empty when the entries
// are refused or no band reaches it.
BandSet ProgrammableBands(const Channel& channel);

// The channel on all seven bands at once, the entries checked once.
struct EveryBand {
  EntryCheck entry;
  ChannelResult bands[kBandCount];  // bands[b - 1] is ProgramChannel(channel, b)
  BandSet programmable;             // ProgrammableBands(channel)
};
EveryBand ProgramEveryBand(const Channel& channel);

// The channels the calculator programs with divider number n on a band at
// a step: the frequencies its entry accepts whose divider is n, lowest
// first. Channels a step apart have dividers one apart, but below the
// band's offset the divider counts toward zero, so N 0 of a band whose
// offset is off the step stands for two (band 1 at 10 kHz: 135000 and
// 135010 kHz).
struct DividerChannels {
  int count = 0;
  double khz[2] = {};
};
DividerChannels ChannelsOfDivider(const CrystalBand& band, double step_khz, int n);

struct InverseResult {
  Refusal refusal = Refusal::kNone;
  Where where = Where::kNone;
  const CrystalBand* crystals = nullptr;
  // The band offset plus N steps, for each side.
  double tx_khz = 0;
  double rx_khz = 0;
  DividerPair dividers;
  // What the calculator's entry would say to each frequency: kNone, or
  // kOutOfBand / kOffStep for a channel it could not have given.
  Refusal tx_entry = Refusal::kNone;
  Refusal rx_entry = Refusal::kNone;
  // The channels the calculator programs with each side's N.
  DividerChannels tx_programmed;
  DividerChannels rx_programmed;

  bool ok() const { return refusal == Refusal::kNone; }
};

// The channel of divider number n (both sides) on band 1..7 and the step.
InverseResult InverseSimplex(int band, double step_khz, int n);
// The same with a TX and an RX number; RX counts from the TX crystal's
// offset too.
InverseResult InverseDuplex(int band, double step_khz, int n_tx, int n_rx);

}  // namespace lx27
