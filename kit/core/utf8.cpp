/*
 * Turns single code points into UTF-8 bytes and back; AppendUtf8 picks its byte layout by
 * Utf8Length, so the length announced and the bytes written agree.
 */
#include "kit/core/utf8.h"

#include <cstdint>

namespace kit {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsCodePoint(char32_t cp) {
  return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

int Utf8Length(char32_t cp) {
  if (!IsCodePoint(cp)) cp = kReplacement;
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Utf8Length replaces only its own copy, so without this line a surrogate's bits would go out in
  // the three-byte form.
  if (!IsCodePoint(cp)) cp = kReplacement;
  const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
  switch (Utf8Length(cp)) {
    case 1:
      byte(cp);
      break;
    case 2:
      byte(0xC0 | (cp >> 6));
      byte(0x80 | (cp & 0x3F));
      break;
    case 3:
      byte(0xE0 | (cp >> 12));
      byte(0x80 | ((cp >> 6) & 0x3F));
      byte(0x80 | (cp & 0x3F));
      break;
    default:
      byte(0xF0 | (cp >> 18));
      byte(0x80 | ((cp >> 12) & 0x3F));
      byte(0x80 | ((cp >> 6) & 0x3F));
      byte(0x80 | (cp & 0x3F));
      break;
  }
}

char32_t DecodeUtf8(std::string_view text, int& length) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  length = 1;
  if (text.empty()) return kReplacement;
  uint8_t c = b(0);
  if (c < 0x80) return c;
  int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || text.size() < static_cast<size_t>(n)) return kReplacement;
  // The mask keeps the lead byte's payload: for E2 95 94, n is 3 and the mask 0x0F, so cp goes
  // 0x2, 0x95, 0x2554.
  char32_t cp = c & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  length = n;
  return cp;
}

}  // namespace kit
