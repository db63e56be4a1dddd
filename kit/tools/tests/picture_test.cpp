#include "kit/tools/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/dos/console.h"
#include "kit/testing/workshop_fixture.h"

namespace kit::picture {
namespace {

using kit::testing::HeadlessConsole;

uint32_t Be32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
         static_cast<uint8_t>(s[at + 1]) << 16 | static_cast<uint8_t>(s[at + 2]) << 8 |
         static_cast<uint8_t>(s[at + 3]);
}

// Reads back what EncodePng writes (4-bit palette, filter 0 rows), checking
// each chunk's CRC: the image as 0xRRGGBB pixels.
struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
Decoded DecodePng(const std::string& png) {
  Decoded d;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<uint32_t> palette;
  std::string packed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(Be32(png, at + 8 + length),
              ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()))
        << type;
    if (type == "IHDR") {
      d.width = Be32(data, 0);
      d.height = Be32(data, 4);
      EXPECT_EQ(data.substr(8), std::string("\x04\x03\x00\x00\x00", 5));
    } else if (type == "PLTE") {
      for (size_t i = 0; i + 3 <= data.size(); i += 3)
        palette.push_back(static_cast<uint8_t>(data[i]) << 16 |
                          static_cast<uint8_t>(data[i + 1]) << 8 |
                          static_cast<uint8_t>(data[i + 2]));
    } else if (type == "IDAT") {
      packed += data;
    }
    at += 12 + length;
  }
  const size_t row = (d.width + 1) / 2 + 1;
  std::string raw(row * d.height, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(::uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  for (uint32_t y = 0; y < d.height; ++y) {
    EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
    for (uint32_t x = 0; x < d.width; ++x) {
      const uint8_t b = raw[y * row + 1 + x / 2];
      d.rgb.push_back(palette.at(x % 2 ? b & 0x0F : b >> 4));
    }
  }
  return d;
}

constexpr uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kRed = 0xAA0000,
                   kBlack = 0x000000, kLightGrey = 0xAAAAAA;

// Top-left pixel of a cell (1-based column and line).
int X(int col) {
  return (col - 1) * 8;
}
int Y(int line) {
  return (line - 1) * 16;
}

TEST(Picture, AScreenOfTheHeadlessConsoleAsPng) {
  HeadlessConsole con;
  con.Run("dibujo", [] {
    GotoXY(10, 5);
    SetTextAttr(0x1E);  // yellow on blue
    Write("A");
    SetTextAttr(0xCF);  // white on red, blinking
    Write("█");
    SetTextAttr(0x07);
    GotoXY(1, 25);
    Write("╔");
  });
  const std::string png = EncodePng(DrawScreen(con.Screen().video));
  const Decoded d = DecodePng(png);
  ASSERT_EQ(d.width, 640u);
  ASSERT_EQ(d.height, 400u);
  ASSERT_EQ(d.rgb.size(), 640u * 400u);

  // The VGA "A": rows 2-11 of the cell, its cross-bar all along row 7.
  const int ax = X(10), ay = Y(5);
  EXPECT_EQ(d.At(ax + 3, ay + 2), kYellow);  // the apex
  EXPECT_EQ(d.At(ax + 2, ay + 2), kBlue);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(d.At(ax + x, ay + 7), kYellow) << x;
  EXPECT_EQ(d.At(ax + 7, ay + 7), kBlue);
  EXPECT_EQ(d.At(ax + 3, ay + 8), kBlue);  // inside the letter
  EXPECT_EQ(d.At(ax, ay + 8), kYellow);
  EXPECT_EQ(d.At(ax, ay), kBlue);
  EXPECT_EQ(d.At(ax + 4, ay + 15), kBlue);
  // The blinking full block in its phase that shows: white all over, the
  // blink bit no part of the red background.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(d.At(X(11) + x, ay + y), kWhite) << x << "," << y;
  // The double corner in light grey on black, at the bottom-left cell.
  EXPECT_EQ(d.At(X(1) + 2, Y(25) + 15), kLightGrey);  // the outer line going down
  EXPECT_EQ(d.At(X(1) + 7, Y(25) + 5), kLightGrey);   // and going right
  EXPECT_EQ(d.At(X(1), Y(25) + 15), kBlack);
  EXPECT_EQ(d.At(X(1) + 7, Y(25)), kBlack);
  // Blank cells elsewhere in the screen's colour.
  EXPECT_EQ(d.At(X(40), Y(12) + 8), kBlack);

  // The same screen gives the same bytes.
  EXPECT_EQ(EncodePng(DrawScreen(con.Screen().video)), png);
}

TEST(Picture, AnOddWidthEndsEachRowOnHalfAByte) {
  Image img;
  img.width = 3;
  img.height = 2;
  img.pixels = {1, 2, 15, 4, 0, 9};
  const Decoded d = DecodePng(EncodePng(img));
  EXPECT_EQ(d.rgb, (std::vector<uint32_t>{kBlue, 0x00AA00, kWhite, kRed, kBlack, 0x5555FF}));
}

}  // namespace
}  // namespace kit::picture
