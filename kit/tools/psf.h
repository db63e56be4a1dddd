// Console fonts in the PC Screen Font formats (versions 1 and 2), the
// formats the Linux console loads: the glyph bitmaps and, when the file has
// one, the table of the Unicode characters each glyph shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kit::picture {

struct PsfFont {
  int width = 0;
  int height = 0;
  int count = 0;                     // glyphs
  int row_bytes = 0;                 // bytes of one pixel row of a glyph
  std::vector<uint8_t> bitmaps;      // count glyphs, height rows of row_bytes each
  std::map<char32_t, int> glyph_of;  // from the Unicode table; empty without one

  // Whether pixel (x, y) of a glyph is set; x = 0 is the leftmost column.
  bool Pixel(int glyph, int x, int y) const {
    const uint8_t b = bitmaps[(static_cast<size_t>(glyph) * height + y) * row_bytes + x / 8];
    return (b >> (7 - x % 8)) & 1;
  }
};

// Reads a whole font file, uncompressed. Empty, with `error` saying why,
// when the bytes are no font of these formats or end too soon.
std::optional<PsfFont> ReadPsf(std::span<const uint8_t> bytes, std::string& error);

}  // namespace kit::picture
