/*
 * Checks the number parsers and formatters against literal inputs and expected results. The
 * parsers return an optional, so refused text gives an empty value, distinct from a parsed zero. A
 * table drives the real-number cases, the other tests compare directly, and no state passes
 * between them.
 */
#include "kit/numbers.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Numbers, RealSyntax) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"145005", true, 145005},
      {"450012.5", true, 450012.5},
      {"250006.25", true, 250006.25},
      {"-3", true, -3},
      {"+7.5", true, 7.5},
      {"1e3", true, 1000},
      {"1.5E+2", true, 150},
      {"25e-1", true, 2.5},
      {"0", true, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"1.", false, 0},
      {".5", false, 0},
      {"1e", false, 0},
      {"1,5", false, 0},
      {"--1", false, 0},
      {"+", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
      {"1e999", false, 0},
      {"-1e400", false, 0},
  };
  for (const Case& c : cases) {
    auto v = ParseReal(c.text);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (v && c.ok) {
      EXPECT_EQ(*v, c.value) << c.text;  // exact: these are binary fractions
    }
  }
}

TEST(Numbers, IntegerSyntaxAndRange) {
  EXPECT_EQ(ParseInt("32767"), 32767);
  EXPECT_EQ(ParseInt("-32768"), -32768);
  EXPECT_EQ(ParseInt("+12"), 12);
  // One past either end of the 16-bit range is refused, not wrapped: 32768 does not come back as
  // -32768.
  EXPECT_FALSE(ParseInt("32768"));
  EXPECT_FALSE(ParseInt("-32769"));
  EXPECT_FALSE(ParseInt("1.0"));
  EXPECT_FALSE(ParseInt("99999999999999999999"));
  EXPECT_FALSE(ParseInt("-"));
}

TEST(Numbers, MultipleTestsOnEnteredFrequenciesAreExact) {
  // A frequency is a whole multiple of the step when the quotient has no
  // fractional part: the typed values must divide exactly.
  for (auto [f, step] : {std::pair{450012.5, 12.5}, {250006.25, 6.25}, {150000.0, 5.0}}) {
    // to_string writes six decimals, so 450012.5 is parsed from "450012.500000"; divided by 12.5
    // it gives 36001, and subtracting the truncated quotient leaves zero.
    double q = *ParseReal(std::to_string(f)) / step;
    EXPECT_EQ(q - static_cast<long long>(q), 0.0) << f;
  }
}

TEST(Numbers, WordsAndFormats) {
  EXPECT_EQ(FirstWord("   145005  rest"), "145005");
  EXPECT_EQ(FirstWord(" \t "), "");
  EXPECT_EQ(FormatFixed(145.005, 0, 3), "145.005");
  // Width 8 pads "2.50" with four blanks on the left; width 0 above adds none.
  EXPECT_EQ(FormatFixed(2.5, 8, 2), "    2.50");
  EXPECT_EQ(FormatInt(42, 5), "   42");
  EXPECT_EQ(FormatInt(-7), "-7");
}

}  // namespace
}  // namespace kit
