#include "lx27/draw.h"

#include "kit/attr.h"
#include "kit/console.h"

namespace lx27 {

void Normal() {
  kit::NormVideo();
}

void Bright() {
  kit::NormVideo();
  kit::HighVideo();
}

void Highlight() {
  kit::TextColor(kit::kBlack);
  kit::TextBackground(kit::kLightGray);
}

void PutText(int x, int y, std::string_view utf8) {
  kit::GotoXY(x, y);
  kit::Write(utf8);
}

void PutRun(int x, int y, uint8_t cp437, int count) {
  kit::GotoXY(x, y);
  kit::WriteChars(cp437, count);
}

void FillArea(int x1, int y1, int x2, int y2, uint8_t cp437) {
  for (int y = y1; y <= y2; ++y) PutRun(x1, y, cp437, x2 - x1 + 1);
}

}  // namespace lx27
