#include "kit/core/attr.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Attr, SgrFromUnknownStateIsExplicit) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black, never the default colours
      {0x70, "\x1b[0;30;47m"},    // the bar
      {0x0F, "\x1b[0;97;40m"},    // white
      {0x01, "\x1b[0;34;40m"},    // PC blue 1 is ANSI 34
      {0x04, "\x1b[0;31;40m"},    // PC red 4 is ANSI 31
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x8F, "\x1b[0;97;40;5m"},  // white, blinking
      {0x47, "\x1b[0;37;41m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSgr(out, -1, c.attr);
    EXPECT_EQ(out, c.sgr) << int(c.attr);
  }
}

TEST(Attr, SgrSendsOnlyWhatChanged) {
  std::string out;
  AppendSgr(out, 0x07, 0x07);
  EXPECT_EQ(out, "");
  AppendSgr(out, 0x07, 0x0F);
  EXPECT_EQ(out, "\x1b[97m");
  out.clear();
  AppendSgr(out, 0x8F, 0x70);
  EXPECT_EQ(out, "\x1b[30;47;25m");
}

TEST(Attr, TextColourAndBackgroundRules) {
  EXPECT_EQ(WithTextColour(0x17, 14), 0x1E);   // background kept
  EXPECT_EQ(WithTextColour(0x07, 143), 0x8F);  // > 15: blink, colour mod 16
  EXPECT_EQ(WithTextColour(0x07, 135), 0x87);
  EXPECT_EQ(WithTextColour(0x87, 7), 0x07);  // <= 15 clears blink
  EXPECT_EQ(WithBackground(0x8F, 7), 0xFF);  // only bits 4-6 change
  EXPECT_EQ(WithBackground(0x07, 9), 0x17);  // mod 8
}

}  // namespace
}  // namespace kit
