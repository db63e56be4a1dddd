#include "q415/text.h"

#include <algorithm>

#include "kit/console.h"

namespace q415 {

std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

int Cells(std::string_view utf8) {
  int cells = 0;
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  return cells;
}

std::string PadTo(std::string_view utf8, int cells) {
  return std::string(utf8) +
         std::string(static_cast<size_t>(std::max(0, cells - Cells(utf8))), ' ');
}

void BarColours() {
  kit::TextColor(kit::kBlack);
  kit::TextBackground(kit::kLightGray);
}

void PlainColours() {
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
}

}  // namespace q415

namespace q415 {

void DrawHotItem(int x, int y, std::string_view text, bool selected) {
  kit::GotoXY(x, y);
  if (selected) {
    BarColours();
    kit::Write(text);
  } else {
    PlainColours();
    kit::Write(text.substr(0, 1));
    kit::HighVideo();
    kit::Write(text.substr(1, 1));
    kit::NormVideo();
    PlainColours();
    kit::Write(text.substr(2));
  }
  PlainColours();
}

void FallingSweep(unsigned lowest) {
  for (unsigned hz = 1500; hz >= lowest; --hz) kit::Sound(hz);
  kit::NoSound();
}

}  // namespace q415
