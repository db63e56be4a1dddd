// Code page 437: the PC character set every screen of the suite is drawn in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/utf8.h"

namespace kit {

// The Unicode code point a code page 437 byte shows as. 0 and 255 show as a
// blank; 1-31 and 127 are the PC's glyphs (smileys, arrows, house), never
// control codes.
char32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of a code page 437 byte (its glyph) to out. A cell
// is a uint8_t, a code point a char32_t (kit/core/utf8.h): the type says
// which AppendUtf8 is meant.
void AppendUtf8(std::string& out, uint8_t byte);

// Number of bytes AppendUtf8 writes for this byte.
int Utf8Length(uint8_t byte);

// The code page 437 byte for a code point, or -1 when the code page has none.
// ASCII control characters map to themselves, so text literals can carry
// line ends and backspaces that the console interprets.
int UnicodeToCp437(char32_t cp);

// Converts UTF-8 text (as the program sources hold their screen texts) to code
// page 437 bytes. Code points without a byte become '?'.
std::string ToCp437(std::string_view utf8);

// Converts code page 437 bytes to UTF-8, every byte as its glyph.
std::string FromCp437(std::string_view cp437);

}  // namespace kit
