/*
 * Pins down which texts ParseReal and ParseInt accept and the exact values they return, then the
 * word splitting and the padded output. Refusal shows as an empty optional, for bad syntax and for
 * values out of range alike.
 */
#include "kit/core/numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

// "9007199254740993" is 2^53 + 1, halfway between two doubles, so it shows how ties are rounded.
TEST(Numbers, RealsReadAsStrtodReadsThem) {
  // Halfway cases, long mantissas, the edges of the range, both signs.
  const char* texts[] = {
      "145005",
      "+145.005",
      "-0",
      "0.1",
      "450012.5",
      "250006.25",
      "9007199254740993",
      "2.2250738585072011e-308",
      "4.9e-324",
      "1e-400",
      "-1e-400",
      "1.7976931348623157e308",
      "0.30000000000000004441",
      "123456789012345678901234567890.5",
      "145.0049999999999999999",
      "1e23",
      "8.5e-5",
  };
  for (const char* text : texts) {
    auto v = ParseReal(text);
    ASSERT_TRUE(v.has_value()) << text;
    const double expected = std::strtod(text, nullptr);
    // Comparing the bytes tells -0 from 0, which == would call equal; "-0" and "-1e-400" need
    // that.
    EXPECT_EQ(std::memcmp(&*v, &expected, sizeof expected), 0) << text;
  }
  // Too large is refused, while too small, such as "1e-400" above, is accepted.
  EXPECT_FALSE(ParseReal("1e400"));
  EXPECT_FALSE(ParseReal("-1e400"));
}

TEST(Numbers, IntegerSyntaxAndRange) {
  EXPECT_EQ(ParseInt("32767"), 32767);
  EXPECT_EQ(ParseInt("-32768"), -32768);
  EXPECT_EQ(ParseInt("+12"), 12);
  EXPECT_FALSE(ParseInt("32768"));
  EXPECT_FALSE(ParseInt("-32769"));
  EXPECT_FALSE(ParseInt("1.0"));
  // This one exceeds even 64 bits, so the range check cannot rest on a value that has already
  // wrapped.
  EXPECT_FALSE(ParseInt("99999999999999999999"));
  EXPECT_FALSE(ParseInt("-"));
}

TEST(Numbers, MultipleTestsOnEnteredFrequenciesAreExact) {
  // A frequency is a whole multiple of the step when the quotient has no
  // fractional part: the typed values must divide exactly.
  for (auto [f, step] : {std::pair{450012.5, 12.5}, {250006.25, 6.25}, {150000.0, 5.0}}) {
    // to_string writes six decimals, so the first pair parses "450012.500000" and gives 450012.5 /
    // 12.5 = 36001 exactly. The cast in the next line drops any fraction, so the difference is the
    // fraction itself.
    double q = *ParseReal(std::to_string(f)) / step;
    EXPECT_EQ(q - static_cast<long long>(q), 0.0) << f;
  }
}

TEST(Numbers, WordsAndFormats) {
  EXPECT_EQ(FirstWord("   145005  rest"), "145005");
  EXPECT_EQ(FirstWord(" \t "), "");
  // The second argument is the least width and the third the number of decimals: 0 adds no
  // padding, while 8 puts four spaces before "2.50".
  EXPECT_EQ(FormatFixed(145.005, 0, 3), "145.005");
  EXPECT_EQ(FormatFixed(2.5, 8, 2), "    2.50");
  EXPECT_EQ(FormatInt(42, 5), "   42");
  EXPECT_EQ(FormatInt(-7), "-7");
}

}  // namespace
}  // namespace kit
