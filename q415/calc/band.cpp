/*
 * Judges a frequency against the band and then the step's raster, so one failing both, such as
 * 399999 kHz, is reported as kOutOfBand.
 */
#include "q415/calc/band.h"

#include "radio/step.h"

namespace q415 {

bool IsStep(double step) {
  return step == kStep125Khz || step == kStep10Khz;
}

bool OnStep(double khz, double step) {
  return !IsStep(step) || radio::OnStep(khz, RasterOf(step));
}

Refusal CheckFrequency(double khz, double step) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz, step)) return step == kStep10Khz ? Refusal::kOffStep10 : Refusal::kOffStep125;
  return Refusal::kNone;
}

}  // namespace q415
