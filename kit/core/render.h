// Turns the difference between video memory and what the terminal shows into
// terminal bytes: only changed cells are sent.
#pragma once

#include <string>

#include "kit/core/charset.h"
#include "kit/core/screen.h"

namespace kit {

struct RenderCaps {
  RepeatReach repeat =
      RepeatReach::kNone;       // what REP (CSI n b) may repeat of the preceding character
  bool pending_wrap = false;    // xenl: after the last column the cursor waits there
  bool erase_in_colour = true;  // bce: a clear leaves blanks in the current background
  // What each cell is sent as; null: its UTF-8 form.
  const GlyphTable* glyphs = nullptr;
};

// shown_attr of a terminal that draws a glyph in reverse video (a block on
// a terminal that has none): the cell's attribute with this bit.
constexpr int32_t kReversedPen = 0x100;

// Appends to out the bytes that make the terminal show `video`, given that it
// shows `shown` (with SGR state shown_attr, -1 unknown), and updates both to
// the new state. With full set, the terminal's contents are unknown: it is
// cleared and painted from scratch.
void RenderFrame(const ScreenBuffer& video, ScreenBuffer& shown, int32_t& shown_attr, bool full,
                 const RenderCaps& caps, std::string& out);

}  // namespace kit
