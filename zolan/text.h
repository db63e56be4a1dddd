// Words and numbers for people: the one place zolan changes the case of
// letters and turns a number into text outside an output stream (Out writes
// the data formats' numbers itself). Letters are ASCII: the model names and
// the words these are used on have no other.
#pragma once

#include <string>
#include <string_view>

namespace zolan {

std::string Upper(std::string_view text);  // "5986a" gives "5986A"
std::string Lower(std::string_view text);
// The first letter upper case: "borrada (0xFF)" gives "Borrada (0xFF)".
std::string Capitalized(std::string_view text);
// The same letters whatever their case: "kHz" and "KHZ".
bool SameLetters(std::string_view a, std::string_view b);

// At most ten significant digits and no trailing zeros, as people write a
// number: 12.5, 6.25, 400, 145.005.
std::string NumberText(double v);
// Exactly `decimals` decimals, rounded: FixedText(145.005, 4) is "145.0050".
std::string FixedText(double v, int decimals);
// "0x" and upper-case hex digits, at least `digits` of them: HexText(46, 2)
// is "0x2E", HexText(0x8000, 2) "0x8000".
std::string HexText(unsigned long v, int digits);

}  // namespace zolan
