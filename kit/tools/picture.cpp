/*
 * Turns a text screen into a PNG file in three steps. Cp437Glyphs rearranges a font into a table
 * indexed by character byte, DrawScreen looks each cell up in such a table and writes colour
 * numbers, and EncodePng packs those numbers into the file. Pixels stay numbers from 0 to 15 all
 * the way; RGB values enter only through the palette chunk, so the order of the colour table must
 * agree with the attribute bits of a cell.
 */
#include "kit/tools/picture.h"

#include <zlib.h>

#include <cstdio>

#include "kit/core/cp437.h"

namespace kit::picture {

// The index is the attribute's colour number, with bit 0 blue, bit 1 green, bit 2 red and bit 3
// bright. Entry 6 breaks the pattern: it is brown, 0xAA5500, not 0xAAAA00.
const std::array<uint32_t, 16> kPcColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::optional<Glyphs> Cp437Glyphs(const PsfFont& font, std::string& error) {
  if (font.width != kCellWidth || font.height != kCellHeight) {
    error = "la fuente es de " + std::to_string(font.width) + "x" + std::to_string(font.height) +
            ", no de 8x16";
    return std::nullopt;
  }
  Glyphs out{};
  for (int b = 0; b < 256; ++b) {
    int glyph = b;
    // With a table, the glyph is found by character, and one missing character fails the whole
    // font. Without one, byte 65 simply takes glyph 65.
    if (!font.glyph_of.empty()) {
      const auto it = font.glyph_of.find(Cp437ToUnicode(static_cast<uint8_t>(b)));
      if (it == font.glyph_of.end()) {
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(Cp437ToUnicode(b)));
        error = "la fuente no tiene " + std::string(cp) + " (byte " + std::to_string(b) + ")";
        return std::nullopt;
      }
      glyph = it->second;
    } else if (b >= font.count) {
      error = "la fuente tiene menos de 256 glifos";
      return std::nullopt;
    }
    for (int y = 0; y < kCellHeight; ++y) {
      uint8_t row = 0;
      // Pixel 0 goes into bit 7, so a row with only its two outer pixels set becomes 0x81.
      for (int x = 0; x < kCellWidth; ++x) row |= font.Pixel(glyph, x, y) << (7 - x);
      out[b][y] = row;
    }
  }
  return out;
}

Image DrawScreen(const ScreenBuffer& screen, const Glyphs& glyphs) {
  Image img;
  img.width = kColumns * kCellWidth;
  img.height = kLines * kCellHeight;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kColumns; ++col) {
      const Cell c = screen.cells[line][col];
      const uint8_t fg = c.attr & 0x0F;
      const uint8_t bg = (c.attr >> 4) & 0x07;
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t row = glyphs[c.ch][y];
        uint8_t* out =
            &img.pixels[static_cast<size_t>(line * kCellHeight + y) * img.width + col * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) out[x] = (row >> (7 - x)) & 1 ? fg : bg;
      }
    }
  return img;
}

namespace {

void Put32(std::string& out, uint32_t v) {
  // PNG wants the high byte first: 640 is written as 00 00 02 80.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void Chunk(std::string& out, const char type[4], const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so those two are joined first.
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<uint32_t>(
                 ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string EncodePng(const Image& img) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(img.width));
  Put32(header, static_cast<uint32_t>(img.height));
  // The explicit length keeps the zero bytes; without it the string would end after the second
  // byte.
  header += std::string("\x04\x03\x00\x00\x00", 5);  // 4 bits, palette, deflate, none, no interlace
  Chunk(png, "IHDR", header);
  std::string palette;
  for (uint32_t rgb : kPcColours)
    for (int shift : {16, 8, 0}) palette.push_back(static_cast<char>(rgb >> shift));
  Chunk(png, "PLTE", palette);

  // Each row: filter type 0, then two pixels a byte, the left one high.
  const size_t row_bytes = (static_cast<size_t>(img.width) + 1) / 2;
  std::string raw;
  raw.reserve((row_bytes + 1) * img.height);
  for (int y = 0; y < img.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < img.width; x += 2) {
      const uint8_t left = img.At(x, y) & 0x0F;
      // In an odd width the last byte has no right pixel and its low half is 0: the row 1, 2, 15
      // becomes 0x12 0xF0.
      const uint8_t right = x + 1 < img.width ? img.At(x + 1, y) & 0x0F : 0;
      raw.push_back(static_cast<char>(left << 4 | right));
    }
  }
  // compressBound gives the largest size possible; compress2 then sets the real one, and the
  // resize cuts off the unused tail.
  uLongf size = ::compressBound(raw.size());
  std::string packed(size, '\0');
  ::compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), Z_BEST_COMPRESSION);
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace kit::picture
