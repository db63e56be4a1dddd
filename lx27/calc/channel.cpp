/*
 * Turns a channel and a crystal band into divider numbers, pins and remainders, and turns numbers
 * back into frequencies. Going forward, the entries are checked first, then the band, and
 * ProgramOnBand does the arithmetic for one band or for each of the seven. The inverse adds N
 * steps to the band offset and then asks the forward functions which channels really give that N.
 * Nothing is kept between calls, and a refusal travels in the returned struct.
 */
#include "lx27/calc/channel.h"

#include <cmath>

namespace lx27 {

namespace {

Where RxPlace(const Channel& c) {
  return c.duplex ? Where::kRx : Where::kSimplex;
}

// The side or sides a refusal of both numbers belongs to.
Where PlaceOf(bool duplex, bool rx_out, bool tx_out) {
  if (!duplex) return Where::kSimplex;
  if (rx_out && tx_out) return Where::kRxAndTx;
  // Call it only when a side is out: with both flags false a duplex channel would still come back
  // as kTx.
  return rx_out ? Where::kRx : Where::kTx;
}

// The divider work on a channel whose entries passed: both numbers from the
// TX crystal's offset, as the calculator computes them.
ChannelResult ProgramOnBand(const Channel& c, const CrystalBand& b) {
  ChannelResult r;
  r.crystals = &b;
  const int16_t n_rx = ChannelDivider(c.rx_khz, b.offset_khz, c.step_khz);
  const int16_t n_tx = ChannelDivider(c.tx_khz, b.offset_khz, c.step_khz);
  r.dividers = SplitOntoPins(n_tx, n_rx);
  // The crystals and both N stay filled on this refusal, so a caller can still show them.
  if (r.dividers.cannot_program) {
    r.refusal = Refusal::kCannotProgram;
    r.where = PlaceOf(c.duplex, r.dividers.rx.fault != DividerFault::kNone,
                      r.dividers.tx.fault != DividerFault::kNone);
  }
  return r;
}

}  // namespace

EntryCheck CheckChannel(const Channel& c) {
  if (StepPosition(c.step_khz) == 0) return {Refusal::kStepNotListed, Where::kNone};
  if (Refusal r = CheckFrequency(c.rx_khz, c.step_khz); r != Refusal::kNone) return {r, RxPlace(c)};
  // tx_khz goes untested on a simplex channel, yet ProgramOnBand still divides it, so it has to
  // equal rx_khz as Simplex() makes it.
  if (!c.duplex) return {};
  if (Refusal r = CheckFrequency(c.tx_khz, c.step_khz); r != Refusal::kNone) return {r, Where::kTx};
  return {};
}

ChannelResult ProgramChannel(const Channel& c, int band) {
  if (EntryCheck e = CheckChannel(c); e.refusal != Refusal::kNone) {
    ChannelResult r;
    r.refusal = e.refusal;
    r.where = e.where;
    return r;
  }
  const CrystalBand* b = FindBand(band);
  if (b == nullptr) {
    ChannelResult r;
    r.refusal = Refusal::kNoSuchBand;
    return r;
  }
  return ProgramOnBand(c, *b);
}

BandSet ProgrammableBands(const Channel& c) {
  return ProgramEveryBand(c).programmable;
}

EveryBand ProgramEveryBand(const Channel& c) {
  EveryBand every;
  every.entry = CheckChannel(c);
  for (int i = 0; i < kBandCount; ++i) {
    ChannelResult& r = every.bands[i];
    if (every.entry.refusal != Refusal::kNone) {
      r.refusal = every.entry.refusal;
      r.where = every.entry.where;
      continue;
    }
    r = ProgramOnBand(c, kCrystalBands[i]);
    // Bit i stands for band i + 1, so band 3 sets 0x04.
    if (r.ok()) every.programmable.bits |= static_cast<uint8_t>(1u << i);
  }
  return every;
}

DividerChannels ChannelsOfDivider(const CrystalBand& band, double step_khz, int n) {
  DividerChannels channels;
  // The frequency the band and N give, and the steps around it.
  const double first = std::floor((band.offset_khz + n * step_khz) / step_khz) - 1;
  // Band 1 at 10 kHz with N 0 tries 134990, 135000, 135010 and 135020: the first is out of range,
  // the next two give 0, the last gives 1. The count test also keeps the writes inside khz[2].
  for (int i = 0; i < 4 && channels.count < 2; ++i) {
    const double khz = (first + i) * step_khz;
    if (CheckFrequency(khz, step_khz) == Refusal::kNone &&
        ChannelDivider(khz, band.offset_khz, step_khz) == n)
      channels.khz[channels.count++] = khz;
  }
  return channels;
}

namespace {

InverseResult Inverse(int band, double step_khz, int n_tx, int n_rx, bool duplex) {
  InverseResult r;
  if (StepPosition(step_khz) == 0) {
    r.refusal = Refusal::kStepNotListed;
    return r;
  }
  const CrystalBand* b = FindBand(band);
  if (b == nullptr) {
    r.refusal = Refusal::kNoSuchBand;
    return r;
  }
  r.crystals = b;
  // Tested as int, before the narrowing to int16_t below: 65536 would narrow to 0 and look valid.
  const bool rx_out = !DividerInRange(n_rx), tx_out = !DividerInRange(n_tx);
  if (rx_out || tx_out) {
    r.refusal = Refusal::kDividerOutOfRange;
    r.where = PlaceOf(duplex, rx_out, tx_out);
    return r;
  }
  r.tx_khz = b->offset_khz + n_tx * step_khz;
  r.rx_khz = b->offset_khz + n_rx * step_khz;
  r.dividers = SplitOntoPins(static_cast<int16_t>(n_tx), static_cast<int16_t>(n_rx));
  // A frequency the entry would refuse is only recorded here; the inverse itself still succeeds.
  r.tx_entry = CheckFrequency(r.tx_khz, step_khz);
  r.rx_entry = CheckFrequency(r.rx_khz, step_khz);
  r.tx_programmed = ChannelsOfDivider(*b, step_khz, n_tx);
  r.rx_programmed = ChannelsOfDivider(*b, step_khz, n_rx);
  return r;
}

}  // namespace

InverseResult InverseSimplex(int band, double step_khz, int n) {
  return Inverse(band, step_khz, n, n, false);
}

InverseResult InverseDuplex(int band, double step_khz, int n_tx, int n_rx) {
  return Inverse(band, step_khz, n_tx, n_rx, true);
}

}  // namespace lx27
