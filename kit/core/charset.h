// The character set of the user's terminal, as the locale names it, and how
// the screen's code page 437 cells reach a terminal whose set is not UTF-8:
// the terminal's alternate character set (the line-drawing set of the
// terminal database: acsc, smacs, rmacs) for lines, corners, shades and
// blocks, ISO-8859-1 for the letters a Latin-1 locale has, the Linux
// console's own PC character set there, ASCII look-alikes for the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/terminfo.h"

namespace kit {

enum class Charset : uint8_t { kUtf8, kLatin1, kLatin9, kAscii };

// "UTF-8", "ISO-8859-1", "ISO-8859-15", "ASCII".
std::string_view CharsetName(Charset charset);

// The locale setting that names the character set: LC_ALL, else LC_CTYPE,
// else LANG, the first one set and not empty; variable is empty when none is.
struct LocaleName {
  std::string_view variable;
  std::string value;
};
LocaleName EffectiveLocale(std::string_view lc_all, std::string_view lc_ctype,
                           std::string_view lang);

// The character set a locale name states: the codeset after its '.'
// ("es_ES.ISO-8859-1", "C.UTF-8", "de_DE.utf8@euro"); "C", "POSIX" and an
// empty name are ASCII. nullopt when the name states none ("es_ES"), which
// only the system's locale database knows.
std::optional<Charset> CharsetOfLocaleName(std::string_view name);

// A codeset as the C library names it (UTF-8, ISO-8859-1, ISO-8859-15 in
// any of their spellings); any other set is taken as ASCII, whose letters
// every set has.
Charset CharsetOfCodeset(std::string_view codeset);

// The character set a program takes the terminal to show, and why.
struct CharsetChoice {
  Charset charset = Charset::kAscii;
  LocaleName locale;           // the setting that decided; variable empty: none is set
  bool asked_library = false;  // its name states no codeset: the C library's database was asked
  std::string codeset;         // what the C library said; empty: it does not know the locale
};

// How a run sends its screen, decided once by the program that starts it.
// Plain data, kept in the run's shared screen.
struct TerminalCharset {
  Charset charset = Charset::kUtf8;
  // The Linux console outside UTF-8: its own PC character set (SGR 11, as
  // the console's terminal description switches it), every cell as its byte.
  bool pc_console = false;
  FixedText<16> enter_acs;   // smacs: into the alternate character set
  FixedText<16> leave_acs;   // rmacs: out of it
  FixedText<32> enable_acs;  // enacs: once, before the set is used
  // acs[c]: the byte that draws the line-drawing character VT100 calls c
  // (q a line, x a bar, l m k j the corners, a a shade...); 0: none.
  char acs[128] = {};
};

// What to use for a terminal of type `term` described by `traits`.
TerminalCharset MakeTerminalCharset(Charset charset, std::string_view term,
                                    const TerminalTraits& traits);

// What the renderer sends for one cell.
struct Glyph {
  char bytes[4] = {};
  uint8_t size = 0;
  bool alternate = false;  // sent in the alternate character set
  bool reversed = false;   // a blank in reverse video: a full block drawn without one
};

class GlyphTable {
 public:
  // UTF-8: every cell as its code point.
  GlyphTable();
  explicit GlyphTable(const TerminalCharset& charset);
  const Glyph& operator[](uint8_t ch) const { return glyphs_[ch]; }
  // Before the first glyph of the alternate set, and back again.
  std::string_view EnterAlternate() const { return enter_; }
  std::string_view LeaveAlternate() const { return leave_; }
  // What a full paint starts with: out of the alternate set (whatever a
  // program that died left), the set made ready.
  std::string_view Reset() const { return reset_; }

 private:
  Glyph glyphs_[256];
  std::string enter_, leave_, reset_;
};

// The ASCII character that looks most like a code page 437 byte.
char Cp437LookAlike(uint8_t ch);

// UTF-8 text (a message, the help) as a terminal of `charset` shows it.
std::string EncodeText(std::string_view utf8, Charset charset);

// The code page 437 byte of a key the terminal sent as one byte of a
// single-byte set (Latin-1, Latin-9); -1 when the set has no such letter
// in the code page, or the byte is a control.
int SingleByteKey(uint8_t byte, Charset charset);

}  // namespace kit
