/*
 * Splits a synthesizer frequency into N, A and k, then writes N and A as diode columns.
 */
#include "mt318/calc/synth.h"

#include <cmath>

namespace mt318 {

SynthSetting ComputeSynth(double synth_khz) {
  SynthSetting s;
  s.n = std::trunc(synth_khz / kNStepKhz);
  s.a = (synth_khz - kNStepKhz * s.n) / kAStepKhz;
  // Relies on multiples of 5 kHz, where the fraction is 0 or one half: 145005 leaves 205, so A
  // goes from 20.5 to 21.
  if (s.a - std::trunc(s.a) > 0) {
    s.a += 0.5;
    s.k = 1;
  }
  return s;
}

void FillDiodeColumn(double number, int top_bit, DiodeColumn& column) {
  double rest = number;
  double w = std::ldexp(1.0, top_bit);
  for (int i = top_bit; i >= 0; --i) {
    // For 21 from bit 5 down: 1, 0, 1, 0, 1, 0.
    if (rest < w) {
      column[i] = 1;
    } else {
      column[i] = 0;
      rest -= w;
    }
    w /= 2;
  }
}

int ColumnNumber(const DiodeColumn& column, int top_bit) {
  int n = 0;
  for (int i = top_bit; i >= 0; --i) n = n * 2 + (column[i] == 0 ? 1 : 0);
  return n;
}

SideResult ComputeSide(double synth_khz) {
  const SynthSetting s = ComputeSynth(synth_khz);
  SideResult side;
  side.n = static_cast<int>(s.n);
  side.a = static_cast<int>(s.a);
  side.k = s.k;
  FillDiodeColumn(s.n, kNTopBit, side.n_column);
  FillDiodeColumn(s.a, kATopBit, side.a_column);
  return side;
}

}  // namespace mt318
