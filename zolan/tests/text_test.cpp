#include "zolan/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zolan {
namespace {

// The messages were written with printf's "%.10g" and "%.*f" before these
// helpers: every number must come out as it did, a user's long fraction
// and a huge value included.
TEST(ZolanText, NumbersReadAsPrintfWroteThem) {
  for (double v : {0.0, 12.5, 6.25, 400.0, 145.005, 145.00500000001, 0.1 + 0.2, 1e15, 1e-5,
                   -450012.5, 123456789012.0}) {
    char ten[64], four[400];
    std::snprintf(ten, sizeof ten, "%.10g", v);
    std::snprintf(four, sizeof four, "%.4f", v);
    EXPECT_EQ(NumberText(v), ten) << ten;
    EXPECT_EQ(FixedText(v, 4), four) << four;
  }
  EXPECT_EQ(FixedText(145.00006, 4), "145.0001");
  EXPECT_EQ(FixedText(12.5, 2), "12.50");
  for (unsigned long v : {0ul, 0x2Eul, 0xFFul, 0x8000ul, 0xFFFFFFFFul}) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%02lX", v);
    EXPECT_EQ(HexText(v, 2), hex);
  }
}

TEST(ZolanText, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(Upper("5986a"), "5986A");
  EXPECT_EQ(Lower("5986B kHz"), "5986b khz");
  EXPECT_EQ(Capitalized("borrada (0xFF)"), "Borrada (0xFF)");
  EXPECT_EQ(Capitalized(""), "");
  EXPECT_EQ(Upper("año"), "AñO");  // the UTF-8 bytes of ñ stay as they are
  EXPECT_TRUE(SameLetters("kHz", "KHZ"));
  EXPECT_FALSE(SameLetters("khz", "kh"));
  EXPECT_FALSE(SameLetters("m", "n"));
}

}  // namespace
}  // namespace zolan
