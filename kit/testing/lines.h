// Expected screen lines and tones, written once for every test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/text.h"
#include "kit/testing/headless.h"

namespace kit::testing {

// A screen line as Line() gives it: the text with blanks up to `cells` cells.
inline std::string Pad(std::string_view utf8, int cells = 80) {
  return kit::PadTo(utf8, cells);
}

// The tone events of kit::FallingSweep(lowest): every frequency from 1500 Hz
// down, then silence.
inline std::vector<ToneEvent> FallingSweepTones(unsigned lowest = 500) {
  std::vector<ToneEvent> tones;
  for (unsigned hz = 1500; hz >= lowest; --hz) tones.push_back({ToneEvent::kSound, hz});
  tones.push_back({ToneEvent::kNoSound, 0});
  return tones;
}

// The tone events of kit::Tick(hz, ms): the sound, its pause, then silence.
inline std::vector<ToneEvent> TickTones(unsigned hz, unsigned ms) {
  return {{ToneEvent::kSound, hz}, {ToneEvent::kDelay, ms}, {ToneEvent::kNoSound, 0}};
}

// How many of the events are `e`.
inline int Count(const std::vector<ToneEvent>& tones, const ToneEvent& e) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), e));
}

// How many times the events of `run` stand one after another among the
// tones: CountRuns(con.Tones(), TickTones(60, 2000)) counts those ticks.
inline int CountRuns(const std::vector<ToneEvent>& tones, const std::vector<ToneEvent>& run) {
  int n = 0;
  for (size_t i = 0; i + run.size() <= tones.size(); ++i)
    n += std::equal(run.begin(), run.end(), tones.begin() + static_cast<std::ptrdiff_t>(i));
  return n;
}

}  // namespace kit::testing
