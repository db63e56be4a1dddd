/*
 * Computes N from a frequency and splits it over two pins and a remainder. SplitOntoPins tests
 * both numbers before splitting either, which keeps SplitPins within its range.
 */
#include "lx27/calc/divider.h"

#include <cmath>

namespace lx27 {

int DividerNumber(double q) {
  double t = std::trunc(q);
  int n = static_cast<int>(t);
  // Below zero q - t is never positive, so only positive quotients move up: 1199.6 truncates to
  // 1199, then becomes 1200.
  return q - t > 0.5 ? n + 1 : n;
}

int16_t ChannelDivider(double khz, double band_offset_khz, double step_khz) {
  return static_cast<int16_t>(DividerNumber((khz - band_offset_khz) / step_khz));
}

DividerFault CheckDivider(int n) {
  if (n < 0) return DividerFault::kNegative;
  if (n > 2999) return DividerFault::kAbove2999;
  return DividerFault::kNone;
}

bool DividerInRange(int n) {
  return CheckDivider(n) == DividerFault::kNone;
}

PinSplit SplitPins(int n) {
  // Highest thousand first: 2999 takes pin 16 and leaves 999, 1999 takes pin 15 and leaves 999.
  if (n >= 2000) return {static_cast<int16_t>(n - 2000), '0', '1'};
  if (n >= 1000) return {static_cast<int16_t>(n - 1000), '1', '0'};
  return {static_cast<int16_t>(n), '0', '0'};
}

namespace {

void Split(DividerSide& side) {
  const PinSplit split = SplitPins(side.n);
  side.remainder = split.remainder;
  side.pin15 = split.pin15;
  side.pin16 = split.pin16;
}

}  // namespace

DividerPair SplitOntoPins(int16_t n_tx, int16_t n_rx) {
  DividerPair pair;
  pair.tx.n = n_tx;
  pair.rx.n = n_rx;
  pair.tx.fault = CheckDivider(n_tx);
  pair.rx.fault = CheckDivider(n_rx);
  pair.cannot_program =
      pair.tx.fault != DividerFault::kNone || pair.rx.fault != DividerFault::kNone;
  if (pair.cannot_program) return pair;
  Split(pair.tx);
  Split(pair.rx);
  return pair;
}

}  // namespace lx27
