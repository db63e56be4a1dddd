#include "standins/screen_frame.h"

#include "kit/console.h"
#include "kit/frames.h"
#include "kit/text.h"

namespace standins {

using namespace kit;

void DrawBackdrop() {
  TextColor(kLightGray);
  TextBackground(kBlack);
  kit::DarkShadeBackdrop();
}

void DrawBox(int x1, int y1, int x2, int y2, bool double_line, std::string_view title) {
  const char* h = double_line ? "═" : "─";
  const char* v = double_line ? "║" : "│";
  const int inner = x2 - x1 - 1;
  TextColor(kLightGray);
  TextBackground(kBlack);
  GotoXY(x1, y1);
  Write(std::string(double_line ? "╔" : "┌") + Repeat(h, inner) + (double_line ? "╗" : "┐"));
  for (int y = y1 + 1; y < y2; ++y) {
    GotoXY(x1, y);
    Write(v + Repeat(" ", inner) + v + "░");
  }
  GotoXY(x1, y2);
  Write(std::string(double_line ? "╚" : "└") + Repeat(h, inner) + (double_line ? "╝" : "┘") + "░");
  GotoXY(x1 + 2, y2 + 1);
  Write(Repeat("░", inner + 1));
  if (!title.empty()) {
    GotoXY(x1 + 2, y1);
    HighVideo();
    Write(title);
    LowVideo();
  }
}

}  // namespace standins
