// What the Q-415 tests share: a fresh directory with or without the family's
// marker, and the matrix rows as the screen shows them.
#pragma once

#include <fstream>
#include <string>

#include "kit/testing/headless.h"

namespace q415 {

inline void PlaceMarker() {
  std::ofstream("q-415.ini") << '\x05' << "ESTOY";
}

// Bits 9..0 of n and 5..0 of a as the matrix shows them: "1" where the bit is
// 0, digits two columns apart, four blanks between the N and the A group.
inline std::string Row(int n, int a) {
  std::string out;
  for (int i = 9; i >= 0; --i) out += std::string((n >> i & 1) ? "0" : "1") + (i ? " " : "");
  out += "    ";
  for (int i = 5; i >= 0; --i) out += std::string((a >> i & 1) ? "0" : "1") + (i ? " " : "");
  return out;
}

// Tones of hz held for ms: a sound directly followed by its pause.
inline int CountTicks(const kit::testing::HeadlessConsole& con, unsigned hz, unsigned ms) {
  using kit::testing::ToneEvent;
  const auto& t = con.Tones();
  int n = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i)
    n += t[i] == ToneEvent{ToneEvent::kSound, hz} && t[i + 1] == ToneEvent{ToneEvent::kDelay, ms};
  return n;
}

inline int CountSounds(const kit::testing::HeadlessConsole& con, unsigned hz) {
  int n = 0;
  for (const auto& e : con.Tones()) n += e.kind == kit::testing::ToneEvent::kSound && e.value == hz;
  return n;
}

}  // namespace q415
