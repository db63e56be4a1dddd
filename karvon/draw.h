// Small drawing helpers the generator's screens share.
#pragma once

#include <string>
#include <string_view>

#include "kit/text.h"

namespace karvon {

using kit::PadTo;
using kit::Repeat;
// left, n copies of glyph, right: one line of a frame.
std::string Row(std::string_view left, std::string_view glyph, int n, std::string_view right = {});
// Writes at (x, y) of the current window.
void At(int x, int y, std::string_view utf8);
// A key help line at (1, 20) of the window (screen line 24) in black on
// light grey, padded to `cells`; then light grey on black.
void Hint(std::string_view utf8, int cells);
// Leaves the program with exit code 0. Nothing is cleared: the banner and
// whatever the last screen drew stay, the window goes back to the whole
// screen.
[[noreturn]] void EndProgram();

}  // namespace karvon
