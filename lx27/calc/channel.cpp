#include "lx27/calc/channel.h"

namespace lx27 {

namespace {

Where RxPlace(const Channel& c) {
  return c.duplex ? Where::kRx : Where::kFrequency;
}

// The side or sides a refusal of both numbers belongs to.
Where PlaceOf(bool duplex, bool rx_out, bool tx_out) {
  if (!duplex) return Where::kFrequency;
  if (rx_out && tx_out) return Where::kRxAndTx;
  return rx_out ? Where::kRx : Where::kTx;
}

// The divider work on a channel whose entries passed: both numbers from the
// TX crystal's offset, as the calculator computes them.
ChannelResult ProgramOnBand(const Channel& c, const CrystalBand& b) {
  ChannelResult r;
  r.crystals = &b;
  const int16_t nRx = ChannelDivider(c.rxKhz, b.offsetKhz, c.stepKhz);
  const int16_t nTx = ChannelDivider(c.txKhz, b.offsetKhz, c.stepKhz);
  r.dividers = SplitOntoPins(nTx, nRx);
  if (r.dividers.cannotProgram) {
    r.refusal = Refusal::kCannotProgram;
    r.where = PlaceOf(c.duplex, r.dividers.rx.fault != DividerFault::kNone,
                      r.dividers.tx.fault != DividerFault::kNone);
  }
  return r;
}

}  // namespace

EntryCheck CheckChannel(const Channel& c) {
  if (StepPosition(c.stepKhz) == 0) return {Refusal::kStepNotListed, Where::kNone};
  if (Refusal r = CheckFrequency(c.rxKhz, c.stepKhz); r != Refusal::kNone) return {r, RxPlace(c)};
  if (!c.duplex) return {};
  if (Refusal r = CheckFrequency(c.txKhz, c.stepKhz); r != Refusal::kNone) return {r, Where::kTx};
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
    if (r.ok()) every.programmable.bits |= static_cast<uint8_t>(1u << i);
  }
  return every;
}

namespace {

InverseResult Inverse(int band, double stepKhz, int nTx, int nRx, bool duplex) {
  InverseResult r;
  if (StepPosition(stepKhz) == 0) {
    r.refusal = Refusal::kStepNotListed;
    return r;
  }
  const CrystalBand* b = FindBand(band);
  if (b == nullptr) {
    r.refusal = Refusal::kNoSuchBand;
    return r;
  }
  r.crystals = b;
  const bool rx_out = !DividerInRange(nRx), tx_out = !DividerInRange(nTx);
  if (rx_out || tx_out) {
    r.refusal = Refusal::kDividerOutOfRange;
    r.where = PlaceOf(duplex, rx_out, tx_out);
    return r;
  }
  r.txKhz = b->offsetKhz + nTx * stepKhz;
  r.rxKhz = b->offsetKhz + nRx * stepKhz;
  r.dividers = SplitOntoPins(static_cast<int16_t>(nTx), static_cast<int16_t>(nRx));
  r.txEntry = CheckFrequency(r.txKhz, stepKhz);
  r.rxEntry = CheckFrequency(r.rxKhz, stepKhz);
  return r;
}

}  // namespace

InverseResult InverseSimplex(int band, double stepKhz, int n) {
  return Inverse(band, stepKhz, n, n, false);
}

InverseResult InverseDuplex(int band, double stepKhz, int nTx, int nRx) {
  return Inverse(band, stepKhz, nTx, nRx, true);
}

}  // namespace lx27
