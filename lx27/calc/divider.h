// The LX-27 divider number N of a channel and its split: thousands on pins
// 15 and 16 of the divider (IC 9122), the remainder 0..999 in the diode
// matrix. Pin 15 high adds 1000, pin 16 high adds 2000; both high is never
// used, so the divider takes 0..2999.
#pragma once

#include <cstdint>

namespace lx27 {

// The nearest whole number with an exact half going down (1199.6 gives
// 1200, 1499.5 gives 1499); below zero plain truncation toward zero, so any
// q between -1 and 0 gives 0.
int DividerNumber(double q);

// N for one frequency: channel steps above the band offset, kept in the
// radio's 16-bit divider register.
int16_t ChannelDivider(double khz, double band_offset_khz, double step_khz);

enum class DividerFault : uint8_t { kNone, kNegative, kAbove2999 };
DividerFault CheckDivider(int n);
bool DividerInRange(int n);  // 0..2999

struct PinSplit {
  int16_t remainder;  // 0..999 for the diode matrix
  char pin15;         // '0' or '1'
  char pin16;
};
// Only for n in 0..2999.
PinSplit SplitPins(int n);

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
DividerPair SplitOntoPins(int16_t n_tx, int16_t n_rx);

}  // namespace lx27
