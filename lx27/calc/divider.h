// The LX-27 divider number N of a channel and its split: thousands on pins
// 15 and 16 of the divider (IC 9122), the remainder 0..999 in the diode
// matrix. Pin 15 high adds 1000, pin 16 high adds 2000; both high is never
// used, so the divider takes 0..2999.
#pragma once

#include <cmath>
#include <cstdint>

namespace lx27 {

// The nearest whole number with an exact half going down (1199.6 gives
// 1200, 1499.5 gives 1499); below zero plain truncation toward zero, so any
// q between -1 and 0 gives 0.
inline int DividerNumber(double q) {
  const double t = std::trunc(q);
  const int n = static_cast<int>(t);
  return q - t > 0.5 ? n + 1 : n;
}

// N for one frequency: channel steps above the band offset, kept in the
// radio's 16-bit divider register.
inline int16_t ChannelDivider(double khz, double band_offset_khz, double step_khz) {
  return static_cast<int16_t>(DividerNumber((khz - band_offset_khz) / step_khz));
}

enum class DividerFault : uint8_t { kNone, kNegative, kAbove2999 };
inline DividerFault CheckDivider(int n) {
  if (n < 0) return DividerFault::kNegative;
  if (n > 2999) return DividerFault::kAbove2999;
  return DividerFault::kNone;
}
inline bool DividerInRange(int n) {  // 0..2999
  return CheckDivider(n) == DividerFault::kNone;
}

struct PinSplit {
  int16_t remainder;  // 0..999 for the diode matrix
  char pin15;         // '0' or '1'
  char pin16;
};
// Only for n in 0..2999.
inline PinSplit SplitPins(int n) {
  if (n >= 2000) return {static_cast<int16_t>(n - 2000), '0', '1'};
  if (n >= 1000) return {static_cast<int16_t>(n - 1000), '1', '0'};
  return {static_cast<int16_t>(n), '0', '0'};
}

// One side (TX or RX) of a channel's divider.
struct DividerSide {
  int16_t n = 0;  // N itself, before the split
  DividerFault fault = DividerFault::kNone;
  // Set only when both sides can be programmed; '0' and 0 otherwise.
  int16_t remainder = 0;
  char pin15 = '0';
  char pin16 = '0';
};

struct DividerPair {
  DividerSide tx;
  DividerSide rx;
  bool cannot_program = false;  // either N outside 0..2999: neither side is split
};

// Tests both numbers and, when both fit, splits the thousands off each.
// Here, not in a source file of its own: the command line's fit calls it
// seven times a channel for every step, and a call that returns the pair
// through memory cost a third of the fit's time.
inline DividerPair SplitOntoPins(int16_t n_tx, int16_t n_rx) {
  DividerPair pair;
  pair.tx.n = n_tx;
  pair.rx.n = n_rx;
  pair.tx.fault = CheckDivider(n_tx);
  pair.rx.fault = CheckDivider(n_rx);
  pair.cannot_program =
      pair.tx.fault != DividerFault::kNone || pair.rx.fault != DividerFault::kNone;
  if (pair.cannot_program) return pair;
  auto split = [](DividerSide& side) {
    const PinSplit pins = SplitPins(side.n);
    side.remainder = pins.remainder;
    side.pin15 = pins.pin15;
    side.pin16 = pins.pin16;
  };
  split(pair.tx);
  split(pair.rx);
  return pair;
}

}  // namespace lx27
