#include "kit/core/charset.h"

#include <algorithm>
#include <cstring>

#include "kit/core/cp437.h"

namespace kit {
namespace {

// ASCII look-alikes of code page 437 bytes 0-31 and 128-255, 16 a row
// (32-126 are ASCII themselves).
constexpr char kLookAlikes[] =
    " oo*****#oooodd*"   // 00-0F  ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS_|^v><L-^v"   // 10-1F  ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    "CueaaaaceeeiiiAA"   // 80-8F  Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"   // 90-9F  É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"   // A0-AF  á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".:#|++++++|+++++"   // B0-BF  ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"   // C0-CF  └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#_||\""  // D0-DF  ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpEoutOOOd8oen"   // E0-EF  α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // F0-FF  ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
static_assert(sizeof kLookAlikes == 32 + 128 + 1);

char LookAlike(uint8_t ch) {
  if (ch < 32) return kLookAlikes[ch];
  if (ch < 127) return static_cast<char>(ch);
  if (ch == 127) return '^';  // ⌂
  return kLookAlikes[32 + (ch - 128)];
}

// The VT100 line-drawing characters that draw a code page 437 byte, for the
// bytes that have one. Double lines have no VT100 form: the single ones
// stand for them. Only the VT100's own codes are used: the ones terminal
// descriptions add beyond it ("0" a block, "h" a board, "+,-." arrows) are
// other glyphs on tmux, GNU screen and the VT100 itself (a block as a
// letter, a board as a "NL" symbol); those cells get look-alikes.
struct AcsOf {
  uint8_t ch;
  char code;
};
constexpr AcsOf kAcsList[] = {
    {0xB3, 'x'}, {0xBA, 'x'},                            // │ ║
    {0xC4, 'q'}, {0xCD, 'q'},                            // ─ ═
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // ┌ ╔ ╒ ╓
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'},  // ┐ ╗ ╖ ╕
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},  // └ ╚ ╙ ╘
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},  // ┘ ╝ ╜ ╛
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},  // ├ ╠ ╞ ╟
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},  // ┤ ╣ ╡ ╢
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},  // ┬ ╦ ╤ ╥
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},  // ┴ ╩ ╧ ╨
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},  // ┼ ╬ ╫ ╪
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},               // ░ ▒ ▓ (the checker board)
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'},  // ♦ ° ± ≤
    {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},               // ≥ π £
    {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'},               // ∙ · •
};

// The VT100's line-drawing codes: what every terminal that has the set draws.
constexpr std::string_view kVt100Codes = "`afgjklmnopqrstuvwxyz{|}~";

char AcsCode(uint8_t ch) {
  for (const AcsOf& a : kAcsList)
    if (a.ch == ch) return a.code;
  return 0;
}

// The Latin-9 positions that hold other characters than Latin-1's.
bool Latin9Differs(char32_t cp) {
  switch (cp) {
    case 0xA4:
    case 0xA6:
    case 0xA8:
    case 0xB4:
    case 0xB8:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return true;
    default:
      return false;
  }
}

// The byte of a code point in a single-byte set, or -1.
int SingleByte(char32_t cp, Charset charset) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (charset != Charset::kLatin1 && charset != Charset::kLatin9) return -1;
  if (cp < 0xA0 || cp > 0xFF) return -1;
  if (charset == Charset::kLatin9 && Latin9Differs(cp)) return -1;
  return static_cast<int>(cp);
}

// The controls the Linux console acts on even inside its PC character set
// (SGR 11): NUL, backspace, line feed, form feed, carriage return, the
// shifts and Esc. Any other byte below 32 is drawn as its PC glyph there
// (the arrows ↑ ↓ → and ▼ among them).
bool PcConsoleObeys(uint8_t ch) {
  constexpr uint32_t kAlwaysControls = 0x0800F501;
  return ch < 32 && ((kAlwaysControls >> ch) & 1);
}

std::string Normalized(std::string_view codeset) {
  std::string out;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

void SetGlyph(Glyph& g, char byte, bool alternate) {
  g.bytes[0] = byte;
  g.size = 1;
  g.alternate = alternate;
  g.reversed = false;
}

}  // namespace

std::string_view CharsetName(Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return "UTF-8";
    case Charset::kLatin1:
      return "ISO-8859-1";
    case Charset::kLatin9:
      return "ISO-8859-15";
    case Charset::kAscii:
      break;
  }
  return "ASCII";
}

LocaleName EffectiveLocale(std::string_view lc_all, std::string_view lc_ctype,
                           std::string_view lang) {
  if (!lc_all.empty()) return {"LC_ALL", std::string(lc_all)};
  if (!lc_ctype.empty()) return {"LC_CTYPE", std::string(lc_ctype)};
  if (!lang.empty()) return {"LANG", std::string(lang)};
  return {};
}

std::optional<Charset> CharsetOfLocaleName(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return Charset::kAscii;
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return CharsetOfCodeset(codeset);
}

Charset CharsetOfCodeset(std::string_view codeset) {
  struct Known {
    const char* name;  // lower case, without '-' and '_'
    Charset charset;
  };
  static constexpr Known kKnown[] = {
      {"utf8", Charset::kUtf8}, {"iso88591", Charset::kLatin1},  {"latin1", Charset::kLatin1},
      {"l1", Charset::kLatin1}, {"iso885915", Charset::kLatin9}, {"latin9", Charset::kLatin9},
      {"l9", Charset::kLatin9},
  };
  const std::string n = Normalized(codeset);
  for (const Known& k : kKnown)
    if (n == k.name) return k.charset;
  return Charset::kAscii;
}

TerminalCharset MakeTerminalCharset(Charset charset, std::string_view term,
                                    const TerminalTraits& traits) {
  TerminalCharset out;
  out.charset = charset;
  if (charset == Charset::kUtf8) return out;
  if (term == "linux" || term.substr(0, 6) == "linux-") {
    out.pc_console = true;
    return out;
  }
  // Pairs of the VT100 character and the terminal's byte for it. A byte
  // above 127 is kept out: a terminal outside UTF-8 gets no such byte that
  // is not a letter of its own set.
  const std::string_view pairs = traits.acs_pairs.view();
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto code = static_cast<unsigned char>(pairs[i]);
    const auto byte = static_cast<unsigned char>(pairs[i + 1]);
    if (kVt100Codes.find(static_cast<char>(code)) != std::string_view::npos && byte > 32 &&
        byte < 127)
      out.acs[code] = static_cast<char>(byte);
  }
  out.enter_acs = traits.enter_acs;
  out.leave_acs = traits.leave_acs;
  out.enable_acs = traits.enable_acs;
  // A set entered but never left would leave every later letter a line.
  if (out.enter_acs.empty() != out.leave_acs.empty()) std::memset(out.acs, 0, sizeof out.acs);
  return out;
}

GlyphTable::GlyphTable() {
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& g = glyphs_[ch];
    std::string utf8;
    AppendUtf8(utf8, static_cast<uint8_t>(ch));
    utf8.copy(g.bytes, sizeof g.bytes);
    g.size = static_cast<uint8_t>(utf8.size());
  }
}

GlyphTable::GlyphTable(const TerminalCharset& t) : GlyphTable() {
  if (t.charset == Charset::kUtf8) return;
  if (t.pc_console) {
    // Straight to the console's font, which is the PC's. What the console
    // acts on even so (the controls it always obeys, and 155, its CSI) goes
    // as a look-alike; the other controls it draws as their glyphs there.
    enter_ = "\x1b[11m";
    leave_ = "\x1b[10m";
    reset_ = leave_;
    for (int ch = 0; ch < 256; ++ch) {
      const auto byte = static_cast<uint8_t>(ch);
      const bool plain = (ch < 32 && !PcConsoleObeys(byte)) || (ch >= 32 && ch < 127) ||
                         (ch >= 128 && ch != 155 && ch != 255);
      SetGlyph(glyphs_[ch], plain ? static_cast<char>(ch) : Cp437LookAlike(byte), true);
    }
    return;
  }
  enter_ = t.enter_acs.view();
  leave_ = t.leave_acs.view();
  reset_ = leave_;
  reset_ += t.enable_acs.view();
  for (int ch = 0; ch < 256; ++ch) {
    if (ch >= 32 && ch < 127) continue;  // ASCII, as in UTF-8
    const auto byte = static_cast<uint8_t>(ch);
    Glyph& g = glyphs_[ch];
    if (const int single = SingleByte(Cp437ToUnicode(byte), t.charset); single >= 0) {
      SetGlyph(g, static_cast<char>(single), false);
      continue;
    }
    const char code = AcsCode(byte);
    const char acs = code ? t.acs[static_cast<unsigned char>(code)] : 0;
    if (acs) {
      SetGlyph(g, acs, true);
    } else {
      SetGlyph(g, Cp437LookAlike(byte), false);
      g.reversed = byte == 0xDB;  // █ as a blank in reverse video
      if (g.reversed) g.bytes[0] = ' ';
    }
  }
}

char Cp437LookAlike(uint8_t ch) {
  return LookAlike(ch);
}

std::string EncodeText(std::string_view utf8, Charset charset) {
  if (charset == Charset::kUtf8) return std::string(utf8);
  std::string out;
  while (!utf8.empty()) {
    int length = 1;
    const char32_t cp = DecodeUtf8(utf8, length);
    utf8.remove_prefix(static_cast<size_t>(length));
    if (const int single = SingleByte(cp, charset); single >= 0) {
      out.push_back(static_cast<char>(single));
    } else if (const int pc = UnicodeToCp437(cp); pc > 0) {
      out.push_back(Cp437LookAlike(static_cast<uint8_t>(pc)));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

int SingleByteKey(uint8_t byte, Charset charset) {
  if (byte < 0xA0) return -1;
  if (charset == Charset::kLatin9 && Latin9Differs(byte)) return -1;
  const int pc = UnicodeToCp437(byte);
  return pc >= 0x80 ? pc : -1;
}

}  // namespace kit
