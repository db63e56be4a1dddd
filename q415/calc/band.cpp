#include "q415/calc/band.h"

#include <cmath>

namespace q415 {

namespace {

bool Whole(double q) {
  return q - std::trunc(q) == 0;
}

}  // namespace

bool IsStep(double step) {
  return step == kStep125Khz || step == kStep10Khz;
}

Rejection CheckEntry(double khz, double step) {
  if (khz < kLowestKhz || khz > kHighestKhz) return Rejection::kOutOfRange;
  if (step == kStep10Khz && !Whole(khz / 5)) return Rejection::kOffRaster10;
  if (step == kStep125Khz && !Whole(khz / 12.5)) return Rejection::kOffRaster125;
  return Rejection::kNone;
}

}  // namespace q415
