#include "mt318/calc/band.h"

#include <cmath>

namespace mt318 {

bool InBand(double khz) {
  return khz >= kLowestKhz && khz <= kHighestKhz;
}

bool OnRaster(double khz) {
  double q = khz / kRasterKhz;
  return q - std::trunc(q) == 0;
}

Rejection CheckEntry(double khz) {
  if (!InBand(khz)) return Rejection::kOutOfRange;
  if (!OnRaster(khz)) return Rejection::kOffRaster;
  return Rejection::kNone;
}

}  // namespace mt318
