// How gtest prints the kit's plain structs in a failed comparison: as their
// fields, not as the raw bytes it shows for a type it does not know. Found by
// argument-dependent lookup, so a test only includes this header.
#pragma once

#include <ostream>

#include "kit/core/screen.h"
#include "kit/core/terminfo.h"
#include "kit/sound/events.h"

namespace kit {

// 'A' 70: the character (its code when not printable ASCII) and the attribute.
inline void PrintTo(const Cell& c, std::ostream* os) {
  const char hex[] = "0123456789ABCDEF";
  if (c.ch >= 0x20 && c.ch < 0x7F)
    *os << '\'' << static_cast<char>(c.ch) << '\'';
  else
    *os << "byte " << static_cast<int>(c.ch);
  *os << ' ' << hex[c.attr >> 4] << hex[c.attr & 0x0F];
}

inline void PrintTo(const TerminalTraits& t, std::ostream* os) {
  *os << "{rep " << t.can_repeat << ", xenl " << t.pending_wrap << ", bce " << t.erase_in_colour
      << ", smacs \"" << t.enter_acs.view() << "\", rmacs \"" << t.leave_acs.view()
      << "\", enacs \"" << t.enable_acs.view() << "\", acsc \"" << t.acs_pairs.view() << "\"}";
}

}  // namespace kit

namespace kit::sound {

// As its line on the wire: "sound 440", "nosound", "pause 100000".
inline void PrintTo(const ToneEvent& e, std::ostream* os) {
  switch (e.kind) {
    case ToneEvent::kSound:
      *os << "sound " << e.value;
      return;
    case ToneEvent::kNoSound:
      *os << "nosound";
      return;
    case ToneEvent::kPause:
      *os << "pause " << e.value;
      return;
  }
  *os << "kind " << static_cast<int>(e.kind) << ' ' << e.value;
}

}  // namespace kit::sound
