// Drawing helpers the LX-27 screens share: runs of one character, frames
// and the three attributes the family draws in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/frames.h"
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

using kit::DrawFrame;
using kit::FrameStyle;
inline constexpr FrameStyle kSingle = kit::kSingleFrame;
inline constexpr FrameStyle kDouble = kit::kDoubleFrame;

}  // namespace lx27
