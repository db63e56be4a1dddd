// Number syntax of line input and the fixed-point forms numbers are shown in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A real: optional sign, digits, optional fraction ('.' and digits), optional
// exponent ('E' or 'e', optional sign, digits). Anything else is no number.
std::optional<double> ParseReal(std::string_view text);

// A decimal integer with optional sign within -32768..32767.
std::optional<int16_t> ParseInt(std::string_view text);

// The first blank-separated word of a line, empty when the line is blank.
std::string_view FirstWord(std::string_view line);

// v in fixed notation with `decimals` decimals, right-aligned in `width`
// columns (width 0: no padding), as Write(v:width:decimals) shows it.
std::string FormatFixed(double v, int width, int decimals);

// n in decimal, right-aligned in `width` columns (width 0: just the digits).
std::string FormatInt(long long n, int width = 0);

}  // namespace kit
