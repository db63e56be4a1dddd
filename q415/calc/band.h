// The band and the raster of the Q-415: which frequencies the radio can be
// programmed for at each of its two channel steps.
#pragma once

#include "radio/band.h"
#include "radio/refusal.h"

namespace q415 {

constexpr double kLowestKhz = 400000;
constexpr double kHighestKhz = 520000;
constexpr radio::Band kBand{kLowestKhz, kHighestKhz};

// The two channel steps of the radio's synthesizer.
constexpr double kStep125Khz = 12.5;
constexpr double kStep10Khz = 10.0;

// Why an entry is refused. kNone: the entry can be programmed.
enum class Refusal { kNone, kOutOfBand, kOffStep10, kOffStep125 };

// The kind of a refusal (not kNone) as every face tells scripts: off either
// raster is off the raster.
constexpr radio::RefusalCode CodeOf(Refusal refusal) {
  return radio::EntryRefusalCode(refusal == Refusal::kOutOfBand,
                                 refusal == Refusal::kOffStep10 || refusal == Refusal::kOffStep125);
}

// True for the two steps the synthesizer has; every other function here
// assumes one of them.
bool IsStep(double step);

// 400000 to 520000 kHz, both ends included.
constexpr bool InBand(double khz) {
  return radio::InBand(kBand, khz);
}

// The raster a step's entries must lie on: 5 kHz in 10.0 mode (the odd
// multiples of 5 are taken and rounded down by the counters), 12.5 kHz in
// 12.5 mode.
constexpr double RasterOf(double step) {
  return step == kStep10Khz ? 5 : step;
}

// On the raster of the step (radio::OnStep: exactly a whole multiple).
bool OnStep(double khz, double step);

// The band first, then the step.
Refusal CheckFrequency(double khz, double step);

}  // namespace q415
