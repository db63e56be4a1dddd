// What the LX-27 calculator accepts as a channel entry: the four channel
// steps of its step list, the frequency range and the exact step-multiple
// test.
#pragma once

#include "lx27/calc/refusal.h"
#include "radio/band.h"
#include "radio/step.h"

namespace lx27 {

// The step list, in the order the list shows it.
inline constexpr double kStepsKhz[4] = {5.0, 6.25, 10.0, 12.5};

// Position 1..4 of the step in the list, 0 when it is not one of them.
int StepPosition(double step_khz);

inline constexpr double kLowestKhz = 135000;
inline constexpr double kHighestKhz = 175000;
inline constexpr radio::Band kBand{kLowestKhz, kHighestKhz};

// Both ends included.
constexpr bool InBand(double khz) {
  return radio::InBand(kBand, khz);
}

// True when khz is an exact whole multiple of the step: 150006.25 passes
// with 6.25 kHz and fails with 12.5 kHz.
using radio::OnStep;

// The tests of one frequency field in the order the calculator makes them:
// the range first, then the multiple. kNone, kOutOfBand or kOffStep.
inline Refusal CheckFrequency(double khz, double step_khz) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz, step_khz)) return Refusal::kOffStep;
  return Refusal::kNone;
}

}  // namespace lx27
