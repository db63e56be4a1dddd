/*
 * Reads a console font already held in memory. ReadPsf tells the version by the first bytes, takes
 * the glyph size, the count and the start of the bitmaps from the header, and copies the bitmaps
 * out. What follows them goes to ReadTable1 or ReadTable2, which rely on the count being set,
 * since they expect one table entry per glyph. They report only success or failure; ReadPsf words
 * the error.
 */
#include "kit/tools/psf.h"

#include <string_view>

#include "kit/core/utf8.h"

namespace kit::picture {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  // Low byte first, so 20 00 00 00 is 32. The top byte is cast before its shift, which could
  // otherwise reach the sign bit of an int. The caller must make sure that four bytes are there.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A version 1 table: per glyph, 16-bit characters up to 0xFFFF; after an
// 0xFFFE come sequences of several characters, which no cell shows.
bool ReadTable1(std::span<const uint8_t> t, PsfFont& f) {
  size_t at = 0;
  for (int g = 0; g < f.count; ++g) {
    // Starts afresh for each glyph, as a sequence mark holds only up to the end of that glyph's
    // entry.
    bool sequence = false;
    while (true) {
      if (at + 2 > t.size()) return false;
      const char32_t c = t[at] | t[at + 1] << 8;
      at += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) sequence = true;
      // The flag is set before this test, so the mark 0xFFFE is not stored itself. try_emplace
      // keeps the first glyph when a character is listed under several.
      if (!sequence) f.glyph_of.try_emplace(c, g);
    }
  }
  return true;
}

// A version 2 table: per glyph, UTF-8 characters up to the byte 0xFF; after
// a 0xFE come sequences.
bool ReadTable2(std::span<const uint8_t> t, PsfFont& f) {
  size_t at = 0;
  for (int g = 0; g < f.count; ++g) {
    bool sequence = false;
    while (true) {
      if (at >= t.size()) return false;
      // Neither 0xFF nor 0xFE can occur in UTF-8, so both marks can be tested before decoding.
      const uint8_t lead = t[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        sequence = true;
        ++at;
        continue;
      }
      int length = 1;
      const char32_t c = DecodeUtf8(
          std::string_view(reinterpret_cast<const char*>(t.data()) + at, t.size() - at), length);
      if (c == 0xFFFD && length == 1) return false;  // not UTF-8 (a real U+FFFD takes 3 bytes)
      at += static_cast<size_t>(length);
      if (!sequence) f.glyph_of.try_emplace(c, g);
    }
  }
  return true;
}

}  // namespace

std::optional<PsfFont> ReadPsf(std::span<const uint8_t> b, std::string& error) {
  PsfFont f;
  size_t glyphs_at = 0;
  bool has_table = false;
  bool version1 = false;
  if (b.size() >= 4 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
    version1 = true;
    const uint8_t mode = b[2];
    f.width = 8;
    f.height = b[3];
    f.count = (mode & kPsf1Has512) ? 512 : 256;
    has_table = mode & (kPsf1HasTable | kPsf1HasSequences);
    glyphs_at = 4;
  } else if (b.size() >= 32 && b[0] == kPsf2Magic[0] && b[1] == kPsf2Magic[1] &&
             b[2] == kPsf2Magic[2] && b[3] == kPsf2Magic[3]) {
    const uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16),
                   glyph_bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    // A row takes whole bytes: a glyph 10 wide and 20 high needs 20 * 2 = 40. The limits keep all
    // bitmaps together within 32 MiB, so the sums below stay small.
    if (header < 32 || count == 0 || count > 65536 || width == 0 || width > 64 || height == 0 ||
        height > 64 || glyph_bytes != height * ((width + 7) / 8)) {
      error = "cabecera PSF2 inválida";
      return std::nullopt;
    }
    f.width = static_cast<int>(width);
    f.height = static_cast<int>(height);
    f.count = static_cast<int>(count);
    has_table = flags & kPsf2HasTable;
    glyphs_at = header;
  } else {
    error = "no es una fuente PSF";
    return std::nullopt;
  }
  // Only version 1 can get here with height 0; the version 2 check above has already refused it.
  if (f.height == 0) {
    error = "glifos de altura 0";
    return std::nullopt;
  }
  f.row_bytes = (f.width + 7) / 8;
  const size_t glyph_bytes = static_cast<size_t>(f.row_bytes) * f.height;
  // For a version 1 font of 256 glyphs, 16 rows high, this is 4 + 16 * 256 = 4100.
  const size_t end = glyphs_at + glyph_bytes * f.count;
  if (end > b.size()) {
    error = "la fuente termina antes de sus glifos";
    return std::nullopt;
  }
  f.bitmaps.assign(b.begin() + glyphs_at, b.begin() + end);
  if (has_table) {
    // When the file ends right after its glyphs the table is empty, and both readers then fail at
    // the first glyph.
    const bool ok = version1 ? ReadTable1(b.subspan(end), f) : ReadTable2(b.subspan(end), f);
    if (!ok) {
      error = "tabla Unicode incompleta o inválida";
      return std::nullopt;
    }
  }
  return f;
}

}  // namespace kit::picture
