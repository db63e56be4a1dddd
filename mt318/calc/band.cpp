/*
 * Tests a frequency against the band, then the raster.
 */
#include "mt318/calc/band.h"

#include <cmath>

namespace mt318 {

bool InBand(double khz) {
  return khz >= kLowestKhz && khz <= kHighestKhz;
}

bool OnStep(double khz) {
  double q = khz / kStepKhz;
  // Exact, without tolerance: 145004 / 5 leaves 0.8.
  return q - std::trunc(q) == 0;
}

Refusal CheckFrequency(double khz) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz)) return Refusal::kOffStep;
  return Refusal::kNone;
}

}  // namespace mt318
