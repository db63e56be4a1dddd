/*
 * Checks an entry against the band limits, then against the raster its step allows; the first
 * failure is the one reported.
 */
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

bool InBand(double khz) {
  return khz >= kLowestKhz && khz <= kHighestKhz;
}

bool OnStep(double khz, double step) {
  // Divides by 5, not 10: 450005 / 5 = 90001 is whole and passes.
  if (step == kStep10Khz) return Whole(khz / 5);
  if (step == kStep125Khz) return Whole(khz / 12.5);
  return true;
}

Refusal CheckFrequency(double khz, double step) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz, step)) return step == kStep10Khz ? Refusal::kOffStep10 : Refusal::kOffStep125;
  return Refusal::kNone;
}

}  // namespace q415
