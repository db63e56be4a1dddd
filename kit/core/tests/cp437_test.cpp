/*
 * Checks the code page 437 conversions both ways: chosen glyphs first, then a round trip over
 * bytes 1 to 254, then a character that has no byte.
 */
#include "kit/core/cp437.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Cp437, GlyphsOfTheScreenTexts) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0xFF, " "}, {0x01, "☺"}, {0x18, "↑"}, {0x19, "↓"}, {0x7F, "⌂"}, {0xB0, "░"},
      {0xB1, "▒"}, {0xB2, "▓"}, {0xDB, "█"}, {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"},
      {0xC8, "╚"}, {0xBC, "╝"}, {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"},
      {0xD9, "┘"}, {0xA0, "á"}, {0x82, "é"}, {0xA1, "í"}, {0xA2, "ó"}, {0xA3, "ú"}, {0xA4, "ñ"},
      {0xA5, "Ñ"}, {0xAE, "«"}, {0xAF, "»"}, {0xA8, "¿"}, {0xAD, "¡"}, {0x81, "ü"}, {0x90, "É"},
      {0xF8, "°"}, {0xE6, "µ"}, {0xF1, "±"}, {0x0D, "♪"}, {0x0A, "◙"}, {'A', "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromCp437(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
    // Both of these bytes show as a space, which converts back to 0x20, so they cannot make the
    // return trip.
    if (c.byte != 0 && c.byte != 0xFF) {
      EXPECT_EQ(ToCp437(c.utf8), std::string(1, static_cast<char>(c.byte))) << c.utf8;
    }
  }
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 255; ++b) {
    std::string utf8 = FromCp437(std::string(1, static_cast<char>(b)));
    int len = 0;
    char32_t cp = DecodeUtf8(utf8, len);
    EXPECT_EQ(len, static_cast<int>(utf8.size()));
    EXPECT_EQ(Utf8Length(static_cast<uint8_t>(b)), len);
    // This also proves that no two bytes in the range share a glyph: one of them would come back
    // as the other.
    EXPECT_EQ(UnicodeToCp437(cp), b);
  }
}

// The euro sign takes three bytes in UTF-8 but must leave a single question mark, not one for each
// byte.
TEST(Cp437, CharactersWithoutAByteBecomeQuestionMarks) {
  EXPECT_EQ(ToCp437("€x"), "?x");
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

}  // namespace
}  // namespace kit
