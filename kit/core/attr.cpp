/*
 * Builds one escape sequence holding only the colour and blink changes between two attributes.
 */
#include "kit/core/attr.h"

namespace kit {

void AppendSgr(std::string& out, int from, uint8_t to) {
  if (from == to) return;
  const int fg = to & 0x0F, bg = (to >> 4) & 0x07;
  const bool blink = (to & kBlinkBit) != 0;
  const bool all = from < 0;
  out += "\x1b[";
  bool first = true;
  auto param = [&](int n) {
    if (!first) out.push_back(';');
    out += std::to_string(n);
    first = false;
  };
  if (all) param(0);
  // Unequal attribute bytes differ in at least one field, so the parameter list is never empty;
  // 0x07 to 0x1F gives 97;44.
  if (all || (from & 0x0F) != fg) param((fg < 8 ? 30 : 90) + AnsiColour(fg & 7));
  if (all || ((from >> 4) & 0x07) != bg) param(40 + AnsiColour(bg));
  if (blink && (all || !(from & kBlinkBit))) param(5);
  if (!blink && !all && (from & kBlinkBit)) param(25);
  out.push_back('m');
}

}  // namespace kit
