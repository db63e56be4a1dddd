#include "kit/sound/tone.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit::sound {

ToneGenerator::ToneGenerator(ToneOptions options)
    : options_(options), last_at_(-std::numeric_limits<double>::max() / 4) {}

double ToneGenerator::Earliest() const {
  return last_at_ + std::max(options_.step, paused_);
}

double ToneGenerator::Place(unsigned hz, double at, double arrival) {
  at = std::min(at, arrival + options_.max_backlog);
  at = std::max({at, last_at_, static_cast<double>(cursor_)});
  if (hz < kLowestHz || hz > kHighestHz) hz = 0;
  // A change that lands on the same sample as the one before it hides it:
  // keep one, so a program setting tones in a tight loop cannot make the
  // queue grow beyond one entry per sample of backlog.
  if (!queue_.empty() && std::ceil(queue_.back().at) == std::ceil(at)) {
    queue_.back().hz = hz;
  } else {
    queue_.push_back({at, hz});
  }
  last_hz_ = hz;
  last_at_ = at;
  paused_ = 0;
  return at;
}

double ToneGenerator::Change(unsigned hz, double arrival) {
  if (hz == 0 && last_hz_ == 0) return last_at_;  // already silent: the pauses keep counting
  return Place(hz, std::max(arrival, Earliest()), arrival);
}

void ToneGenerator::Pause(double samples) {
  if (samples > 0) paused_ += samples;
}

double ToneGenerator::Finish(double arrival) {
  return Place(0, std::max(arrival, last_at_ + options_.step), arrival);
}

void ToneGenerator::Render(std::span<int16_t> out) {
  const int16_t high = options_.amplitude;
  const int16_t low = static_cast<int16_t>(-options_.amplitude);
  for (int16_t& sample : out) {
    const double here = static_cast<double>(cursor_);
    while (!queue_.empty() && queue_.front().at <= here) {
      unsigned hz = queue_.front().hz;
      queue_.pop_front();
      if (hz_ == 0) phase_ = 0;  // a tone out of silence starts on its rising edge
      hz_ = hz;
    }
    if (hz_ == 0) {
      sample = 0;
    } else {
      sample = phase_ < 0.5 ? high : low;
      phase_ += hz_ / options_.rate;
      if (phase_ >= 1) phase_ -= 1;
    }
    ++cursor_;
  }
}

}  // namespace kit::sound
