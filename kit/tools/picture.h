// A text screen drawn as the PC's VGA showed it, and written to PNG: 8x16
// cells in the VGA font, the 16 PC colours, a blinking character in the
// phase where it shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/screen.h"
#include "kit/tools/psf.h"

namespace kit::picture {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// One glyph per code page 437 byte: 16 rows, bit 7 the leftmost column.
using Glyphs = std::array<std::array<uint8_t, kCellHeight>, 256>;

// The glyphs of a font for the 256 code page 437 bytes, each found through
// the font's Unicode table (in its own order when it has none). Empty, with
// `error` saying why, when the font is not 8x16 or lacks a character.
std::optional<Glyphs> Cp437Glyphs(const PsfFont& font, std::string& error);

// The console font default8x16, read when the suite was built.
const Glyphs& VgaFont();

// The PC colours 0-15 as 0xRRGGBB, as the VGA's palette set them.
extern const std::array<uint32_t, 16> kPcColours;

// An image of PC colour numbers, one byte a pixel, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The 80x25 cells as 640x400 pixels: foreground bits 0-3, background bits
// 4-6; the blink bit changes nothing (the phase in which the character
// shows). The cursor is not drawn.
Image DrawScreen(const ScreenBuffer& screen, const Glyphs& glyphs = VgaFont());

// The image as a PNG file: 4-bit colour indices into the 16 PC colours.
// The same image always gives the same bytes.
std::string EncodePng(const Image& image);

}  // namespace kit::picture
