/*
 * Finds a step's 1-based place in kStepsKhz by exact comparison.
 */
#include "lx27/calc/entry.h"

namespace lx27 {

int StepPosition(double step_khz) {
  for (int i = 0; i < 4; ++i) {
    if (kStepsKhz[i] == step_khz) return i + 1;
  }
  return 0;
}

}  // namespace lx27
