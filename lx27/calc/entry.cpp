#include "lx27/calc/entry.h"

#include <cmath>

namespace lx27 {

int StepPosition(double stepKhz) {
  for (int i = 0; i < 4; ++i) {
    if (kStepsKhz[i] == stepKhz) return i + 1;
  }
  return 0;
}

bool InFrequencyRange(double khz) {
  return khz >= kLowestKhz && khz <= kHighestKhz;
}

bool IsStepMultiple(double khz, double stepKhz) {
  double q = khz / stepKhz;
  return q - std::trunc(q) == 0;
}

Refusal CheckFrequency(double khz, double stepKhz) {
  if (!InFrequencyRange(khz)) return Refusal::kOutOfRange;
  if (!IsStepMultiple(khz, stepKhz)) return Refusal::kNotStepMultiple;
  return Refusal::kNone;
}

}  // namespace lx27
