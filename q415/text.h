// Small text helpers the Q-415 screens share: runs of one glyph and padding
// counted in screen cells, since the literals are UTF-8, and the menus' items
// with a hot letter.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/text.h"

namespace q415 {

using kit::Cells;
using kit::PadTo;
using kit::Repeat;

// A menu item with a hot letter: plain, a blank, the letter in high
// intensity and the rest in the normal colours; selected, the whole text in
// black on light grey. The text starts with the blank before the letter.
void DrawHotItem(int x, int y, std::string_view text, bool selected);

}  // namespace q415
