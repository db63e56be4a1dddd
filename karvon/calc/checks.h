// The checks a channel plan passes before anything is computed: the step must
// be one the model offers, every frequency must lie in the model's band (both
// limits included) and be a whole multiple of the step, and a plan holds 1 to
// 16 channels. A refusal says why; the caller says it in its own words.
#pragma once

#include <cstdint>

#include "karvon/calc/model.h"
#include "radio/band.h"
#include "radio/refusal.h"
#include "radio/step.h"
#include "radio/where.h"

namespace karvon {

enum class Refusal : uint8_t {
  kNone,
  kStepNotOffered,  // the model's spacing menu has no such step
  kOutOfBand,       // below the lowest or above the highest frequency
  kOffStep,         // the frequency divided by the step leaves a fraction
  kChannelCount,    // fewer than 1 or more than 16 channels
};

// The kind of a refusal (not kNone) as every face tells scripts: a step the
// model does not offer cannot be programmed, whatever the channel.
constexpr radio::RefusalCode CodeOf(Refusal refusal) {
  if (refusal == Refusal::kChannelCount) return radio::RefusalCode::kTooManyChannels;
  return radio::EntryRefusalCode(refusal == Refusal::kOutOfBand, refusal == Refusal::kOffStep);
}

// Which entry of a channel a refusal is about: kStep, kRx or kTx. A simplex
// channel has one frequency, checked as its receive frequency.
using radio::Where;

inline constexpr int kMaxChannels = 16;

constexpr bool InBand(const ModelNumbers& n, double khz) {
  return radio::InBand({n.lowest_khz, n.highest_khz}, khz);
}

using radio::OnStep;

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
