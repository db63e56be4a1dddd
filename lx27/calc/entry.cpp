#include "lx27/calc/entry.h"

namespace lx27 {

int StepPosition(double step_khz) {
  for (int i = 0; i < 4; ++i) {
    if (kStepsKhz[i] == step_khz) return i + 1;
  }
  return 0;
}

Refusal CheckFrequency(double khz, double step_khz) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz, step_khz)) return Refusal::kOffStep;
  return Refusal::kNone;
}

}  // namespace lx27
