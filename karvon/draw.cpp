/*
 * Builds frame lines and writes text through the kit console. Positions are relative to the
 * current window until EndProgram widens it to the whole screen. Hint and EndProgram set light
 * grey on black rather than restoring the caller's colours.
 */
#include "karvon/draw.h"

#include "kit/attr.h"
#include "kit/console.h"
#include "kit/tones.h"

namespace karvon {

std::string Row(std::string_view left, std::string_view glyph, int n, std::string_view right) {
  std::string out(left);
  for (int i = 0; i < n; ++i) out += glyph;
  out += right;
  return out;
}

void At(int x, int y, std::string_view utf8) {
  kit::GotoXY(x, y);
  kit::Write(utf8);
}

void Hint(std::string_view utf8, int cells) {
  kit::GotoXY(1, 20);
  kit::TextColor(kit::kBlack);
  kit::TextBackground(kit::kLightGray);
  kit::Write(PadTo(utf8, cells));
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
}

void EndProgram() {
  kit::Window(1, 1, 80, 25);
  kit::TextColor(kit::kLightGray);
  kit::TextBackground(kit::kBlack);
  kit::Halt(0);
}

}  // namespace karvon
