// Screen pieces that several programs of the suite draw alike.
#pragma once

#include <string_view>

namespace kit {

// The six glyphs of a frame.
struct FrameStyle {
  const char* top_left;
  const char* top_right;
  const char* bottom_left;
  const char* bottom_right;
  const char* horizontal;
  const char* vertical;
};
inline constexpr FrameStyle kSingleFrame{"┌", "┐", "└", "┘", "─", "│"};
inline constexpr FrameStyle kDoubleFrame{"╔", "╗", "╚", "╝", "═", "║"};

// A frame from (x1, y1) to (x2, y2), inclusive, in the current attribute; the
// inside is blanked when `clear_inside`.
void DrawFrame(int x1, int y1, int x2, int y2, const FrameStyle& style, bool clear_inside = true);

// A frame in light grey on black with its inside blank and a ░ shadow one
// column to the right and one line below. A title goes into the top border at
// x1 + 2, in high intensity. Leaves light grey on black.
void ShadowedBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title = {});

// The two-choice box of the calculators' first screens at (x, 6): 19 columns,
// a high-intensity title line over a separator and two choices (17 cells
// each), with a light-shade shadow to line 12.
void TwoChoiceBox(int x, std::string_view title, std::string_view first, std::string_view second);

// Lines 1 to 24 filled with the dark shade, 80 per line, in the current
// attribute.
void DarkShadeBackdrop();

// The family menus' header box: a single-line frame from column 4 to 77 on
// lines 3 to 7 with a light-shade shadow (column 78, and line 8 from column
// 6), "Z O L A N  . . .  Two Way Radios" in high intensity on line 4, and
// model_line (the 72 cells inside the frame) on line 6.
void FamilyHeaderBox(std::string_view model_line);

}  // namespace kit
