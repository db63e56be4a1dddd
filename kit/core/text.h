// Small helpers for screen texts held as UTF-8 literals.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// n copies of a text, usually one glyph: Repeat("═", 72).
std::string Repeat(std::string_view text, int n);

// Screen cells a UTF-8 text covers (one per character).
int Cells(std::string_view utf8);

// The text with blanks added up to `cells` cells; a longer text is unchanged.
std::string PadTo(std::string_view utf8, int cells);

}  // namespace kit
