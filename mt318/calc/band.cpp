/*
 * Tests the band before the step, so 100001 is reported as kOutOfBand.
 */
#include "mt318/calc/band.h"

#include "radio/step.h"

namespace mt318 {

Refusal CheckFrequency(double khz) {
  if (!InBand(khz)) return Refusal::kOutOfBand;
  if (!radio::OnStep(khz, kStepKhz)) return Refusal::kOffStep;
  return Refusal::kNone;
}

}  // namespace mt318
