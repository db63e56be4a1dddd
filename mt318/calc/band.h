// The MT-318's band and channel raster: which frequencies calculo takes for a
// channel, and why it turns the others away.
#pragma once

#include <cstdint>

#include "radio/band.h"
#include "radio/refusal.h"

namespace mt318 {

constexpr double kLowestKhz = 135000;
constexpr double kHighestKhz = 175000;
constexpr radio::Band kBand{kLowestKhz, kHighestKhz};
constexpr double kStepKhz = 5;  // the channel raster
constexpr double kKhzPerMhz = 1000;

// Why a typed frequency cannot be a channel. kNone: it can.
enum class Refusal : uint8_t { kNone, kOutOfBand, kOffStep };

// The kind of a refusal (not kNone) as every face tells scripts.
constexpr radio::RefusalCode CodeOf(Refusal refusal) {
  return radio::EntryRefusalCode(refusal == Refusal::kOutOfBand, refusal == Refusal::kOffStep);
}

// 135000 to 175000 kHz, both ends included.
constexpr bool InBand(double khz) {
  return radio::InBand(kBand, khz);
}
// The band first, then the step (a whole multiple of 5 kHz), in the order
// the prompts test them.
Refusal CheckFrequency(double khz);

// A frequency as the result screens show it, in MHz.
inline double ShownMhz(double khz) {
  return khz / kKhzPerMhz;
}

}  // namespace mt318
