/*
 * Checks the encoder, the length function and the decoder against one another at the edges of each
 * UTF-8 length, then fixes what they give for values that are no code point and for malformed
 * bytes.
 */
#include "kit/core/utf8.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Each length at both of its ends, and what is no code point.
TEST(Utf8, EncodesEachLengthAndDecodesItBack) {
  struct Case {
    char32_t cp;
    const char* bytes;
  } cases[] = {
      {0x00, "\0"},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xF1, "ñ"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2554, "╔"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F4FB, "📻"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The NUL case needs its length given by hand: a C string length of "\0" is 0, yet U+0000
    // encodes as one byte.
    const std::string expected(c.bytes, c.cp == 0 ? 1 : std::char_traits<char>::length(c.bytes));
    std::string out;
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, expected) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(Utf8Length(c.cp), static_cast<int>(out.size()));
    int length = 0;
    EXPECT_EQ(DecodeUtf8(out, length), c.cp);
    EXPECT_EQ(length, static_cast<int>(out.size()));
  }
  for (char32_t none : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendUtf8(out, none);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << static_cast<uint32_t>(none);
    EXPECT_EQ(Utf8Length(none), 3);
  }
}

TEST(Utf8, MalformedInputDecodesAsOneReplacement) {
  // A stray continuation byte, two sequences cut short, a lead followed by "(" and a byte that
  // can't lead.
  for (std::string_view bad : {"\x80", "\xC3", "\xE2\x95", "\xC3(", "\xFF"}) {
    int length = 0;
    EXPECT_EQ(DecodeUtf8(bad, length), 0xFFFDu);
    EXPECT_EQ(length, 1);
  }
}

}  // namespace
}  // namespace kit
