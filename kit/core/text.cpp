/*
 * Builds and measures UTF-8 screen texts, where bytes and cells differ.
 */
#include "kit/core/text.h"

namespace kit {

std::string Repeat(std::string_view text, int n) {
  std::string out;
  if (n > 0) out.reserve(text.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

int Cells(std::string_view utf8) {
  int cells = 0;
  // Continuation bytes (10xxxxxx) are skipped, so the three bytes of "═" count as one cell.
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  return cells;
}

std::string PadTo(std::string_view utf8, int cells) {
  std::string out(utf8);
  int have = Cells(utf8);
  if (have < cells) out.append(static_cast<size_t>(cells - have), ' ');
  return out;
}

}  // namespace kit
