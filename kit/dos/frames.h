// Screen pieces that several programs of the suite draw alike: writing at a
// place, shade rows, frames and the shadows boxes cast, the bars of key help
// lines and menus, and the boxes more than one program shows.
//
// Every position is relative to the current window, as GotoXY's are.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// ---- writing at a place

// Writes text at (x, y).
void WriteAt(int x, int y, std::string_view utf8);

// Writes text in high intensity, then goes back to normal video; the same at
// (x, y).
void WriteHigh(std::string_view utf8);
void WriteHighAt(int x, int y, std::string_view utf8);

// ---- shades

inline constexpr std::string_view kLightShade = "░";
inline constexpr std::string_view kMediumShade = "▒";
inline constexpr std::string_view kDarkShade = "▓";

// `count` copies of one glyph from (x, y), in the current attribute.
void ShadeRow(int x, int y, std::string_view glyph, int count);

// One glyph on columns x1..x2 of lines y1..y2, line by line from the top.
void FillArea(int x1, int y1, int x2, int y2, std::string_view glyph);

// Lines 1 to 24 filled with the dark shade, 80 per line, in the current
// attribute.
void DarkShadeBackdrop();

// ---- frames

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
// Double sides, single top and bottom.
inline constexpr FrameStyle kDoubleSideFrame{"╓", "╖", "╙", "╜", "─", "║"};
// The body of a double frame under its title line: the top is the separator.
inline constexpr FrameStyle kDoubleFrameBody{"╠", "╣", "╚", "╝", "═", "║"};

// left, `count` copies of fill, right: one line of a frame, "╠" + 33 "═" +
// "╣".
std::string FrameLine(std::string_view left, std::string_view fill, int count,
                      std::string_view right = {});

// A frame from (x1, y1) to (x2, y2), inclusive, in the current attribute; the
// inside is blanked when `clear_inside`.
void DrawFrame(int x1, int y1, int x2, int y2, const FrameStyle& style, bool clear_inside = true);

// The shadow of a box from (x1, y1) to (x2, y2): `shade` in column x2 + 1 on
// lines y1 + 1 to y2, and on line y2 + 1 from column x1 + indent (1 or 2) to
// x2 + 1. The cells of that line before the shadow, under the box's left
// edge, get `lead` (as many cells as the indent); an empty lead leaves them
// as they are.
struct Shadow {
  std::string_view shade;
  int indent = 2;
  std::string_view lead = {};
};
void CastShadow(int x1, int y1, int x2, int y2, const Shadow& shadow);

// A frame with its shadow, in the current attribute; the inside is left as
// it is, for the caller's own lines.
void ShadowedFrame(int x1, int y1, int x2, int y2, const FrameStyle& style, const Shadow& shadow);

// A frame in light grey on black with its inside blank and a ░ shadow one
// column to the right and one line below. A title goes into the top border at
// x1 + 2, in high intensity. Leaves light grey on black.
void ShadowedBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title = {});

// ---- bars

// Black on light grey, the colours of help lines and of the menu bar.
void BarColours();
// Light grey on black, the colours every bar goes back to.
void PlainColours();

// A key help line: text at (x, y) in the bar colours, then light grey on
// black. The text holds the line's own blanks (PadTo for a padded one).
void HelpBar(int x, int y, std::string_view utf8);

// A key line: line y blanked in the colours in force, `keys` in high
// intensity from column 1 and `meaning` after them as a bar; then the cursor
// goes to (80, 25), in normal video.
void KeyBar(int y, std::string_view keys, std::string_view meaning);

// A menu item at (x, y): as the bar when `selected`, in light grey on black
// otherwise; light grey on black afterwards either way.
void MenuItem(int x, int y, std::string_view utf8, bool selected);

// ---- boxes several programs show

// The two-choice box of the calculators' first screens at (x, 6): 19 columns,
// a high-intensity title line over a separator and two choices (17 cells
// each), with a light-shade shadow to line 12.
void TwoChoiceBox(int x, std::string_view title, std::string_view first, std::string_view second);

// The family menus' header box: a single-line frame from column 4 to 77 on
// lines 3 to 7 with a light-shade shadow (column 78, and line 8 from column
// 6), "Z O L A N  . . .  Two Way Radios" in high intensity on line 4, and
// model_line (the 72 cells inside the frame) on line 6.
void FamilyHeaderBox(std::string_view model_line);

}  // namespace kit
