// Screen pieces that several programs of the suite draw alike.
#pragma once

#include <string_view>

namespace kit {

// Lines 1 to 24 filled with the dark shade, 80 per line, in the current
// attribute.
void DarkShadeBackdrop();

// The family menus' header box: a single-line frame from column 4 to 77 on
// lines 3 to 7 with a light-shade shadow (column 78, and line 8 from column
// 6), "Z O L A N  . . .  Two Way Radios" in high intensity on line 4, and
// model_line (the 72 cells inside the frame) on line 6.
void FamilyHeaderBox(std::string_view model_line);

}  // namespace kit
