// Expected screen lines and tones, written once for every test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/text.h"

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

}  // namespace kit::testing
