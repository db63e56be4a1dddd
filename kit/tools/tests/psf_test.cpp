#include "kit/tools/psf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/cp437.h"
#include "kit/tools/picture.h"

namespace kit::picture {
namespace {

using Bytes = std::vector<uint8_t>;

// A version 1 font of 256 glyphs of 8x`height`: glyph g has every row g.
Bytes Psf1(uint8_t mode, int height, const Bytes& table = {}) {
  Bytes b = {0x36, 0x04, mode, static_cast<uint8_t>(height)};
  for (int g = 0; g < 256; ++g) b.insert(b.end(), height, static_cast<uint8_t>(g));
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

void Le16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(v >> (8 * i));
}

// A version 1 table that gives glyph 255 - g to the character g, and to
// glyph 0 also U+263A and the sequence A + combining grave (not a cell's).
Bytes ReversedTable1() {
  Bytes t;
  for (int g = 0; g < 256; ++g) {
    Le16(t, 255 - g);
    if (g == 0) {
      Le16(t, 0x263A);
      Le16(t, 0xFFFE);
      Le16(t, 'A');
      Le16(t, 0x0300);
    }
    Le16(t, 0xFFFF);
  }
  return t;
}

// A version 2 font of `count` glyphs of 8x16 whose table holds `table`.
Bytes Psf2(uint32_t count, uint32_t flags, const Bytes& table, uint32_t width = 8) {
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  const uint32_t row = (width + 7) / 8;
  for (uint32_t v : {0u, 32u, flags, count, 16 * row, 16u, width}) Le32(b, v);
  for (uint32_t g = 0; g < count; ++g) b.insert(b.end(), 16 * row, static_cast<uint8_t>(g));
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(Psf, VersionOneGlyphsAndTable) {
  std::string error;
  auto f = ReadPsf(Psf1(0x02, 16, ReversedTable1()), error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->width, 8);
  EXPECT_EQ(f->height, 16);
  EXPECT_EQ(f->count, 256);
  EXPECT_TRUE(f->Pixel(0x80, 0, 3));
  EXPECT_FALSE(f->Pixel(0x80, 1, 3));
  EXPECT_TRUE(f->Pixel(0x01, 7, 15));
  EXPECT_EQ(f->glyph_of.at('A'), 255 - 'A');
  EXPECT_EQ(f->glyph_of.at(0x263A), 0);
  EXPECT_EQ(f->glyph_of.count(0x0300), 0u);  // only inside a sequence

  // Without a table (mode 0) the glyphs stand in their own order.
  f = ReadPsf(Psf1(0x00, 14), error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->height, 14);
  EXPECT_TRUE(f->glyph_of.empty());
}

TEST(Psf, VersionTwoUtf8Table) {
  Bytes t;
  for (const char* entry : {"A", "\xE2\x94\x80\xE2\x95\x90",
                            "\xC3\xB1\xFE"
                            "e\xCC\x81"}) {
    t.insert(t.end(), entry, entry + std::char_traits<char>::length(entry));
    t.push_back(0xFF);
  }
  std::string error;
  const auto f = ReadPsf(Psf2(3, 1, t), error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->count, 3);
  EXPECT_EQ(f->glyph_of.at('A'), 0);
  EXPECT_EQ(f->glyph_of.at(0x2500), 1);
  EXPECT_EQ(f->glyph_of.at(0x2550), 1);
  EXPECT_EQ(f->glyph_of.at(0x00F1), 2);
  EXPECT_EQ(f->glyph_of.count('e'), 0u);
  EXPECT_TRUE(f->Pixel(1, 7, 0));
}

TEST(Psf, FaultyFilesAreRefused) {
  Bytes cut = Psf1(0x00, 16);
  cut.pop_back();
  Bytes table_cut = Psf1(0x02, 16, ReversedTable1());
  table_cut.resize(table_cut.size() - 3);
  Bytes bad_utf8 = Psf2(1, 1, {0xC3, 0x28, 0xFF});
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not a font", {'P', 'K', 3, 4, 0, 0}},
      {"glyphs cut short", cut},
      {"table cut short", table_cut},
      {"height 0", {0x36, 0x04, 0x00, 0x00}},
      {"version 2 header cut short", {0x72, 0xB5, 0x4A, 0x86, 0, 0}},
      {"version 2 glyph size not its rows",
       [] {
         Bytes b = Psf2(1, 0, {});
         b[20] = 17;
         return b;
       }()},
      {"version 2 table with a broken character", bad_utf8},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadPsf(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Psf, CodePage437GlyphsComeThroughTheTable) {
  std::string error;
  const auto f = ReadPsf(Psf1(0x02, 16, ReversedTable1()), error);
  ASSERT_TRUE(f) << error;
  // This table covers the characters 0-255 alone: the code page's smileys,
  // shades and frames have no glyph, and the font is refused.
  EXPECT_FALSE(Cp437Glyphs(*f, error));
  EXPECT_NE(error.find("U+263B"), std::string::npos) << error;

  // Every character of the code page given a glyph: glyph g shows byte
  // g ^ 0x55. The three blanks (bytes 0, 32, 255) share the first.
  Bytes t;
  for (int g = 0; g < 256; ++g) {
    Le16(t, Cp437ToUnicode(static_cast<uint8_t>(g ^ 0x55)));
    Le16(t, 0xFFFF);
  }
  const auto mixed = ReadPsf(Psf1(0x02, 16, t), error);
  ASSERT_TRUE(mixed) << error;
  const auto cp = Cp437Glyphs(*mixed, error);
  ASSERT_TRUE(cp) << error;
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ((*cp)[b][5], b == 0 || b == ' ' || b == 0xFF ? 0x55 : b ^ 0x55) << b;

  // Without a table, byte b is glyph b; only 8x16 fits a cell.
  auto plain = Cp437Glyphs(*ReadPsf(Psf1(0x00, 16), error), error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ((*plain)[0xB0][0], 0xB0);
  EXPECT_FALSE(Cp437Glyphs(*ReadPsf(Psf1(0x00, 14), error), error));
  EXPECT_FALSE(Cp437Glyphs(*ReadPsf(Psf2(256, 0, {}, 9), error), error));
}

}  // namespace
}  // namespace kit::picture
