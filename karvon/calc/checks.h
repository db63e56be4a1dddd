// The checks a channel plan passes before anything is computed: the step must
// be one the model offers, every frequency must lie in the model's band (both
// limits included) and be a whole multiple of the step, and a plan holds 1 to
// 16 channels. A refusal says why; the caller says it in its own words.
#pragma once

#include <cmath>
#include <cstdint>

#include "karvon/calc/model.h"

namespace karvon {

enum class Refusal : uint8_t {
  kNone,
  kStepNotOffered,  // the model's spacing menu has no such step
  kOutOfBand,       // below the lowest or above the highest frequency
  kOffStep,         // the frequency divided by the step leaves a fraction
  kChannelCount,    // fewer than 1 or more than 16 channels
};

// Which entry of a channel a refusal is about. A simplex channel has one
// frequency, checked as its receive frequency.
enum class Where : uint8_t { kNone, kStep, kRx, kTx };

inline constexpr int kMaxChannels = 16;

constexpr bool InBand(const ModelNumbers& n, double khz) {
  return khz >= n.lowest_khz && khz <= n.highest_khz;
}

// Exact: the quotient minus its integer part must be 0, so 450012.5 is on a
// 12.5 kHz step and 450010 is not.
inline bool OnStep(double khz, double step_khz) {
  const double q = khz / step_khz;
  return q - std::trunc(q) == 0;
}

// The band first, then the step: a frequency both out of band and off the
// raster is refused as out of band.
inline Refusal CheckFrequency(const ModelNumbers& n, double step_khz, double khz) {
  if (!InBand(n, khz)) return Refusal::kOutOfBand;
  if (!OnStep(khz, step_khz)) return Refusal::kOffStep;
  return Refusal::kNone;
}

constexpr Refusal CheckStep(const ModelNumbers& n, double step_khz) {
  return Offers(n, step_khz) ? Refusal::kNone : Refusal::kStepNotOffered;
}

constexpr Refusal CheckChannelCount(int count) {
  return count >= 1 && count <= kMaxChannels ? Refusal::kNone : Refusal::kChannelCount;
}

}  // namespace karvon
