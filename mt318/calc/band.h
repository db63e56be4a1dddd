// The MT-318's band and channel raster: which frequencies calculo takes for a
// channel, and why it turns the others away.
#pragma once

#include <cstdint>

namespace mt318 {

constexpr double kLowestKhz = 135000;
constexpr double kHighestKhz = 175000;
constexpr double kRasterKhz = 5;
constexpr double kKhzPerMhz = 1000;

// Why a typed frequency cannot be a channel. kNone: it can.
enum class Rejection : uint8_t { kNone, kOutOfRange, kOffRaster };

// 135000 to 175000 kHz, both ends included.
bool InBand(double khz);
// A whole multiple of 5 kHz: the quotient has no fractional part at all.
bool OnRaster(double khz);
// Range first, then the raster, in the order the prompts test them.
Rejection CheckEntry(double khz);

// A frequency as the result screens show it, in MHz.
inline double ShownMhz(double khz) {
  return khz / kKhzPerMhz;
}

}  // namespace mt318
