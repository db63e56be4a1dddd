/*
 * Draws boxes and backdrops by moving the cursor and writing box-drawing characters, with columns
 * and rows counted from 1. Those characters take several bytes each, so runs of them come from
 * Repeat, and widths are reckoned in screen cells.
 */
#include "kit/frames.h"

#include <string>

#include "kit/attr.h"
#include "kit/console.h"
#include "kit/text.h"

namespace kit {

void DarkShadeBackdrop() {
  for (int y = 1; y <= 24; ++y) {
    GotoXY(1, y);
    Write(Repeat("▓", 80));
  }
}

// The inside is 72 cells wide, as in the title row: 7 + 32 + 33. model_line is written without
// padding, so it must fill exactly 72 or the right border shifts.
void FamilyHeaderBox(std::string_view model_line) {
  GotoXY(4, 3);
  Write("┌" + Repeat("─", 72) + "┐");
  GotoXY(4, 4);
  Write("│       ");
  HighVideo();
  Write("Z O L A N  . . .  Two Way Radios");
  NormVideo();
  Write(Repeat(" ", 33) + "│░");
  GotoXY(4, 5);
  Write("│" + Repeat(" ", 72) + "│░");
  GotoXY(4, 6);
  Write("│");
  Write(model_line);
  Write("│░");
  GotoXY(4, 7);
  Write("└" + Repeat("─", 72) + "┘░");
  GotoXY(4, 8);
  Write("▓▓" + Repeat("░", 73));
}

void DrawFrame(int x1, int y1, int x2, int y2, const FrameStyle& s, bool clear_inside) {
  const int inner = x2 - x1 - 1;
  GotoXY(x1, y1);
  Write(std::string(s.top_left) + Repeat(s.horizontal, inner) + s.top_right);
  for (int y = y1 + 1; y < y2; ++y) {
    GotoXY(x1, y);
    Write(s.vertical);
    // Otherwise what is already on the screen inside the frame stays.
    if (clear_inside) Write(std::string(inner, ' '));
    GotoXY(x2, y);
    Write(s.vertical);
  }
  GotoXY(x1, y2);
  Write(std::string(s.bottom_left) + Repeat(s.horizontal, inner) + s.bottom_right);
}

void ShadowedBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title) {
  const int inner = x2 - x1 - 1;
  TextColor(kLightGray);
  TextBackground(kBlack);
  DrawFrame(x1, y1, x2, y2, double_line ? kDoubleFrame : kSingleFrame);
  for (int y = y1 + 1; y <= y2; ++y) {
    GotoXY(x2 + 1, y);
    Write("░");
  }
  GotoXY(x1 + 2, y2 + 1);
  // Ends under the right-hand shadow at x2 + 1: for x1 = 10 and x2 = 20, 10 cells cover columns 12
  // to 21.
  Write(Repeat("░", inner + 1));
  if (!title.empty()) {
    GotoXY(x1 + 2, y1);
    HighVideo();
    Write(title);
    LowVideo();
  }
}

void TwoChoiceBox(int x, std::string_view title, std::string_view first, std::string_view second) {
  GotoXY(x, 6);
  Write("╔" + Repeat("═", 17) + "╗");
  GotoXY(x, 7);
  Write("║");
  HighVideo();
  Write(title);
  NormVideo();
  // A title of 5 cells gets 12 spaces; it must not exceed 17. The two choices get no padding and
  // must be 17 cells each.
  Write(std::string(static_cast<size_t>(17 - Cells(title)), ' ') + "║░");
  GotoXY(x, 8);
  Write("╟" + Repeat("─", 17) + "╢░");
  GotoXY(x, 9);
  Write("║" + std::string(first) + "║░");
  GotoXY(x, 10);
  Write("║" + std::string(second) + "║░");
  GotoXY(x, 11);
  Write("╚" + Repeat("═", 17) + "╝░");
  GotoXY(x, 12);
  Write("  " + Repeat("░", 18));
}

}  // namespace kit
