// The MT-318's band and channel raster: which frequencies calculo takes for a
// channel, and why it turns the others away.
#pragma once

#include <cstdint>

namespace mt318 {

constexpr double kLowestKhz = 135000;
constexpr double kHighestKhz = 175000;
constexpr double kStepKhz = 5;  // the channel raster
constexpr double kKhzPerMhz = 1000;

// Why a typed frequency cannot be a channel. kNone: it can.
enum class Refusal : uint8_t { kNone, kOutOfBand, kOffStep };

// 135000 to 175000 kHz, both ends included.
bool InBand(double khz);
// A whole multiple of 5 kHz: the quotient has no fractional part at all.
bool OnStep(double khz);
// The band first, then the step, in the order the prompts test them.
Refusal CheckFrequency(double khz);

// A frequency as the result screens show it, in MHz.
inline double ShownMhz(double khz) {
  return khz / kKhzPerMhz;
}

}  // namespace mt318
