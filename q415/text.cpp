#include "q415/text.h"

#include <algorithm>

#include "kit/console.h"

namespace q415 {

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

}  // namespace q415
