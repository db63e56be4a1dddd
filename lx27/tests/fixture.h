// A headless console in a fresh directory that holds the LX-27 menu's
// marker, so the calculator and the credits screen run.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "kit/testing/headless.h"

namespace lx27::testing {

struct Lx27Console {
  kit::testing::TempDir dir;
  kit::testing::HeadlessConsole con;

  Lx27Console() { std::ofstream("lx-27.ini") << "ESTOY"; }

  // Keys by name, blank-separated: "Up" "Dn" "Lt" "Rt" "PgUp" "PgDn" are
  // extended keys (0 and the scan code), "Ent" and "Esc" plain keys;
  // anything else is typed as it stands.
  Lx27Console& Keys(std::string_view script) {
    size_t i = 0;
    while (i < script.size()) {
      size_t end = script.find(' ', i);
      if (end == std::string_view::npos) end = script.size();
      std::string_view k = script.substr(i, end - i);
      if (k == "Up")
        con.Up();
      else if (k == "Dn")
        con.Down();
      else if (k == "Lt")
        con.Left();
      else if (k == "Rt")
        con.Right();
      else if (k == "PgUp")
        con.Extended(kit::scan::kPgUp);
      else if (k == "PgDn")
        con.Extended(kit::scan::kPgDn);
      else if (k == "Ent")
        con.Enter();
      else if (k == "Esc")
        con.Esc();
      else
        con.Type(k);
      i = end + 1;
    }
    return *this;
  }
};

// Counts the tones of hz that lasted ms (sound, delay, no sound).
inline int CountTones(const kit::testing::HeadlessConsole& con, unsigned hz, unsigned ms) {
  using kit::testing::ToneEvent;
  const auto& t = con.Tones();
  int n = 0;
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i] == ToneEvent{ToneEvent::kSound, hz} && t[i + 1] == ToneEvent{ToneEvent::kDelay, ms} &&
        t[i + 2].kind == ToneEvent::kNoSound)
      ++n;
  }
  return n;
}

}  // namespace lx27::testing
