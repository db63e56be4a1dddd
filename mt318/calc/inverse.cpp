/*
 * Checks the numbers or diodes typed for a board and works back from N, A and k to its
 * frequencies. ComputeBoard checks no ranges itself: it only marks a frequency outside the band.
 */
#include "mt318/calc/inverse.h"

#include <cmath>

#include "mt318/calc/band.h"

namespace mt318 {

namespace {

std::optional<int> WholeIn(double v, int low, int high) {
  // The range is tested before the cast, so the value fits an int; NaN fails the last test.
  if (v < low || v > high || v != std::trunc(v)) return std::nullopt;
  return static_cast<int>(v);
}

SideResult WithColumns(const BoardSide& side) {
  SideResult r;
  r.n = side.n;
  r.a = side.a;
  r.k = side.k;
  FillDiodeColumn(side.n, kNTopBit, r.n_column);
  FillDiodeColumn(side.a, kATopBit, r.a_column);
  return r;
}

}  // namespace

// 362, 21, 1 give 144800 + 210 - 5 = 145005.
double TxFrequency(int n, int a, int k) {
  // k takes back the half A step of an odd multiple of 5 kHz.
  return kNStepKhz * n + kAStepKhz * a - kStepKhz * k;
}

double RxFrequency(int n, int a, int k) {
  return TxFrequency(n, a, k) + kReceiverOffsetKhz;
}

std::optional<int> FieldFromNumber(Field field, double typed) {
  switch (field) {
    case Field::kN:
      return WholeIn(typed, kLowestN, kHighestN);
    case Field::kA:
      return WholeIn(typed, kLowestA, kHighestA);
    case Field::kK:
      break;
  }
  // Only k comes here.
  return WholeIn(typed, 0, 1);
}

std::optional<int> ParseDiodes(std::string_view typed, int bits) {
  if (static_cast<int>(typed.size()) != bits) return std::nullopt;
  int n = 0;
  for (char c : typed) {
    if (c != '0' && c != '1') return std::nullopt;
    // A fitted diode is a 0 bit, so "101010" reads as binary 010101, 21.
    n = n * 2 + (c == '0' ? 1 : 0);
  }
  return n;
}

BoardResult ComputeBoard(const BoardSide& tx, const BoardSide& rx) {
  BoardResult r;
  r.tx_khz = TxFrequency(tx.n, tx.a, tx.k);
  r.rx_khz = RxFrequency(rx.n, rx.a, rx.k);
  r.tx_in_band = InBand(r.tx_khz);
  r.rx_in_band = InBand(r.rx_khz);
  r.tx = WithColumns(tx);
  r.rx = WithColumns(rx);
  return r;
}

}  // namespace mt318
