/*
 * Builds the suite's boxes, bars and shadows from cursor moves, attribute changes and text writes
 * on the current window. FrameLine makes the horizontal edges, DrawFrame and CastShadow place them
 * around a box, and the larger boxes combine these with their texts. No state is kept here: the
 * only thing carried from one call to the next is the program's cursor and attribute. Pieces that
 * change colours finish in a fixed colour or normal video, not in what the caller had set, so a
 * caller with its own colours must set them again.
 */
#include "kit/dos/frames.h"

#include <string>

#include "kit/core/attr.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"

namespace kit {

void WriteAt(int x, int y, std::string_view utf8) {
  GotoXY(x, y);
  Write(utf8);
}

void WriteHigh(std::string_view utf8) {
  HighVideo();
  Write(utf8);
  NormVideo();
}

void WriteHighAt(int x, int y, std::string_view utf8) {
  GotoXY(x, y);
  WriteHigh(utf8);
}

void ShadeRow(int x, int y, std::string_view glyph, int count) {
  WriteAt(x, y, Repeat(glyph, count));
}

void FillArea(int x1, int y1, int x2, int y2, std::string_view glyph) {
  for (int y = y1; y <= y2; ++y) ShadeRow(x1, y, glyph, x2 - x1 + 1);
}

void DarkShadeBackdrop() {
  FillArea(1, 1, 80, 24, kDarkShade);
}

std::string FrameLine(std::string_view left, std::string_view fill, int count,
                      std::string_view right) {
  return std::string(left) + Repeat(fill, count) + std::string(right);
}

// Needs x2 > x1: inner is used as a string length, and a negative one would turn into a huge size.
// Columns 4 to 77 give 72 inner cells.
void DrawFrame(int x1, int y1, int x2, int y2, const FrameStyle& s, bool clear_inside) {
  const int inner = x2 - x1 - 1;
  WriteAt(x1, y1, FrameLine(s.top_left, s.horizontal, inner, s.top_right));
  for (int y = y1 + 1; y < y2; ++y) {
    WriteAt(x1, y, s.vertical);
    if (clear_inside) Write(std::string(inner, ' '));
    // Positioned anew because, with the inside left alone, the cursor still stands just after the
    // left side.
    WriteAt(x2, y, s.vertical);
  }
  WriteAt(x1, y2, FrameLine(s.bottom_left, s.horizontal, inner, s.bottom_right));
}

// The window must reach column x2 + 1 and line y2 + 1, since GotoXY ignores a place outside it and
// the shade would land wherever the cursor was.
void CastShadow(int x1, int y1, int x2, int y2, const Shadow& shadow) {
  for (int y = y1 + 1; y <= y2; ++y) WriteAt(x2 + 1, y, shadow.shade);
  // Counts both ends: x1 = 4, x2 = 77 and indent 2 give 73 cells, columns 6 to 78.
  const std::string line = Repeat(shadow.shade, x2 + 2 - (x1 + shadow.indent));
  if (shadow.lead.empty()) {
    WriteAt(x1 + shadow.indent, y2 + 1, line);
  } else {
    // The shade follows the lead directly, so a lead of another width than the indent would shift
    // it.
    WriteAt(x1, y2 + 1, std::string(shadow.lead) + line);
  }
}

void ShadowedFrame(int x1, int y1, int x2, int y2, const FrameStyle& style, const Shadow& shadow) {
  DrawFrame(x1, y1, x2, y2, style, false);
  CastShadow(x1, y1, x2, y2, shadow);
}

void ShadowedBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title) {
  PlainColours();
  DrawFrame(x1, y1, x2, y2, double_line ? kDoubleFrame : kSingleFrame);
  CastShadow(x1, y1, x2, y2, {kLightShade});
  if (!title.empty()) {
    GotoXY(x1 + 2, y1);
    HighVideo();
    Write(title);
    LowVideo();
  }
}

void BarColours() {
  TextColor(kBlack);
  TextBackground(kLightGray);
}

void PlainColours() {
  TextColor(kLightGray);
  TextBackground(kBlack);
}

void HelpBar(int x, int y, std::string_view utf8) {
  GotoXY(x, y);
  BarColours();
  Write(utf8);
  PlainColours();
}

void KeyBar(int y, std::string_view keys, std::string_view meaning) {
  WriteAt(1, y, std::string(80, ' '));
  NormVideo();
  HighVideo();
  WriteAt(1, y, keys);
  // Counted in cells, not bytes, as one glyph can take several UTF-8 bytes.
  HelpBar(1 + Cells(keys), y, meaning);
  GotoXY(80, 25);
  NormVideo();
}

void MenuItem(int x, int y, std::string_view utf8, bool selected) {
  GotoXY(x, y);
  if (selected) {
    BarColours();
  } else {
    PlainColours();
  }
  Write(utf8);
  PlainColours();
}

void TwoChoiceBox(int x, std::string_view title, std::string_view first, std::string_view second) {
  WriteAt(x, 6, FrameLine("╔", "═", 17, "╗"));
  WriteAt(x, 7, "║");
  WriteHigh(title);
  // Pads the title to 17 cells, which is also its limit; the two choices are not padded and must
  // come at full width.
  Write(std::string(static_cast<size_t>(17 - Cells(title)), ' ') + "║");
  WriteAt(x, 8, FrameLine("╟", "─", 17, "╢"));
  WriteAt(x, 9, "║" + std::string(first) + "║");
  WriteAt(x, 10, "║" + std::string(second) + "║");
  WriteAt(x, 11, FrameLine("╚", "═", 17, "╝"));
  CastShadow(x, 6, x + 18, 11, {kLightShade, 2, "  "});
}

void FamilyHeaderBox(std::string_view model_line) {
  WriteAt(4, 3, FrameLine("┌", "─", 72, "┐"));
  WriteAt(4, 4, "│       ");
  WriteHigh("Z O L A N  . . .  Two Way Radios");
  // 7 blanks, 32 cells of text and these 33 fill the 72 inside the frame.
  Write(Repeat(" ", 33) + "│");
  WriteAt(4, 5, "│" + Repeat(" ", 72) + "│");
  WriteAt(4, 6, "│" + std::string(model_line) + "│");
  WriteAt(4, 7, FrameLine("└", "─", 72, "┘"));
  CastShadow(4, 3, 77, 7, {kLightShade, 2, "▓▓"});
}

}  // namespace kit
