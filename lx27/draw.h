// Drawing helpers the LX-27 screens share: runs of one character, frames
// and the three attributes the family draws in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/text.h"

namespace lx27 {

// Shading characters (code page 437).
constexpr uint8_t kDarkShade = 178;    // ▓ backdrop
constexpr uint8_t kMediumShade = 177;  // ▒ shadow
constexpr uint8_t kLightShade = 176;   // ░ shadow

void Normal();     // the attribute found at program start
void Bright();     // the same in high intensity
void Highlight();  // black on light grey

using kit::Repeat;
void PutText(int x, int y, std::string_view utf8);
void PutRun(int x, int y, uint8_t cp437, int count);
// The same character on columns x1..x2 of lines y1..y2.
void FillArea(int x1, int y1, int x2, int y2, uint8_t cp437);

struct FrameStyle {
  const char* top_left;
  const char* top_right;
  const char* bottom_left;
  const char* bottom_right;
  const char* horizontal;
  const char* vertical;
};
inline constexpr FrameStyle kSingle{"┌", "┐", "└", "┘", "─", "│"};
inline constexpr FrameStyle kDouble{"╔", "╗", "╚", "╝", "═", "║"};

// A frame from (x1, y1) to (x2, y2) in the current attribute; the inside is
// blanked when `clear_inside`.
void DrawFrame(int x1, int y1, int x2, int y2, const FrameStyle& style, bool clear_inside = true);

}  // namespace lx27
