#include "kit/core/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/core/cp437.h"
#include "kit/core/keys.h"

namespace kit {
namespace {

TEST(Charset, TheLocaleNameSaysTheSet) {
  struct Case {
    const char* name;
    std::optional<Charset> charset;
  } cases[] = {
      {"C.UTF-8", Charset::kUtf8},
      {"es_AR.utf8", Charset::kUtf8},
      {"de_DE.UTF-8@euro", Charset::kUtf8},
      {"es_ES.ISO-8859-1", Charset::kLatin1},
      {"es_ES.iso88591", Charset::kLatin1},
      {"es_ES.ISO-8859-15@euro", Charset::kLatin9},
      {"ru_RU.KOI8-R", Charset::kAscii},  // a set whose letters the screens do not use
      {"C", Charset::kAscii},
      {"POSIX", Charset::kAscii},
      {"", Charset::kAscii},
      {"es_ES", std::nullopt},  // only the locale database knows
      {"es_ES@euro", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetOfLocaleName(c.name), c.charset) << c.name;
}

TEST(Charset, TheFirstLocaleVariableSetDecides) {
  EXPECT_EQ(EffectiveLocale("C", "es_ES.UTF-8", "es_ES.UTF-8").variable, "LC_ALL");
  EXPECT_EQ(EffectiveLocale("", "es_ES.ISO-8859-1", "C.UTF-8").value, "es_ES.ISO-8859-1");
  EXPECT_EQ(EffectiveLocale("", "", "C.UTF-8").variable, "LANG");
  EXPECT_EQ(EffectiveLocale("", "", "").variable, "");
}

TerminalTraits Xterm() {
  TerminalTraits t;
  t.enter_acs = "\x1b(0";
  t.leave_acs = "\x1b(B";
  t.acs_pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  return t;
}

std::string Sent(const GlyphTable& table, uint8_t ch) {
  const Glyph& g = table[ch];
  return std::string(g.alternate ? "acs:" : "") + std::string(g.bytes, g.size) +
         (g.reversed ? " reversed" : "");
}

// The screens' characters on each kind of terminal outside UTF-8.
TEST(Charset, EachCellAsTheTerminalCanShowIt) {
  const GlyphTable ascii(MakeTerminalCharset(Charset::kAscii, "xterm", Xterm()));
  const GlyphTable latin1(MakeTerminalCharset(Charset::kLatin1, "xterm", Xterm()));
  const GlyphTable latin9(MakeTerminalCharset(Charset::kLatin9, "xterm-256color", Xterm()));
  const GlyphTable bare(MakeTerminalCharset(Charset::kAscii, "dumb", TerminalTraits{}));
  struct Case {
    const char* glyph;
    std::string ascii, latin1, latin9, bare;
  } cases[] = {
      {"A", "A", "A", "A", "A"},
      {"╔", "acs:l", "acs:l", "acs:l", "+"},
      {"═", "acs:q", "acs:q", "acs:q", "="},
      {"│", "acs:x", "acs:x", "acs:x", "|"},
      {"┴", "acs:v", "acs:v", "acs:v", "+"},
      {"░", "acs:a", "acs:a", "acs:a", "."},  // xterm has no board of squares: the checker board
      {"▓", "acs:a", "acs:a", "acs:a", "#"},
      {"█", "  reversed", "  reversed", "  reversed", "  reversed"},
      {"ó", "o", "\xF3", "\xF3", "o"},
      {"ñ", "n", "\xF1", "\xF1", "n"},
      {"Ñ", "N", "\xD1", "\xD1", "N"},
      {"¿", "?", "\xBF", "\xBF", "?"},
      {"½", "%", "\xBD", "%", "%"},  // Latin-9 has œ there
      {"°", "acs:f", "\xB0", "\xB0", "o"},
      {"↑", "^", "^", "^", "^"},  // no arrows in xterm's set
      {"☺", "o", "o", "o", "o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    int length = 0;
    const uint8_t ch = static_cast<uint8_t>(UnicodeToCp437(DecodeUtf8(c.glyph, length)));
    EXPECT_EQ(Sent(ascii, ch), c.ascii);
    EXPECT_EQ(Sent(latin1, ch), c.latin1);
    EXPECT_EQ(Sent(latin9, ch), c.latin9);
    EXPECT_EQ(Sent(bare, ch), c.bare);
  }
  for (int ch = 0; ch < 256; ++ch) {
    const Glyph& g = ascii[static_cast<uint8_t>(ch)];
    ASSERT_EQ(g.size, 1) << ch;
    EXPECT_TRUE(g.bytes[0] >= 0x20 && g.bytes[0] < 0x7F)
        << "byte " << ch << " sent as " << int(g.bytes[0]);
  }
  EXPECT_EQ(ascii.EnterAlternate(), "\x1b(0");
  EXPECT_EQ(ascii.LeaveAlternate(), "\x1b(B");
}

// What tmux's and GNU screen's descriptions (and the Linux console's) list:
// codes beyond the VT100's, which those terminals draw as other glyphs.
TerminalTraits Screen() {
  TerminalTraits t;
  t.enter_acs = "\x0e";
  t.leave_acs = "\x0f";
  t.acs_pairs = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  return t;
}

// Only the VT100's own line-drawing codes are sent; the cells the added
// codes would draw (a block, a board, arrows) get look-alikes.
TEST(Charset, OnlyTheVt100LineDrawingCodes) {
  for (const char* term : {"screen", "tmux-256color"}) {
    SCOPED_TRACE(term);
    const GlyphTable table(MakeTerminalCharset(Charset::kAscii, term, Screen()));
    for (int ch = 0; ch < 256; ++ch) {
      const Glyph& g = table[static_cast<uint8_t>(ch)];
      if (!g.alternate) continue;
      EXPECT_NE(std::string_view("`afgjklmnopqrstuvwxyz{|}~").find(g.bytes[0]),
                std::string_view::npos)
          << ch << " as " << g.bytes[0];
    }
    struct Case {
      const char* glyph;
      std::string sent;
    } cases[] = {
        {"░", "acs:a"}, {"▓", "acs:a"}, {"█", "  reversed"}, {"■", "#"},
        {"↑", "^"},     {"↓", "v"},     {"→", ">"},          {"▼", "v"},
        {"►", ">"},     {"═", "acs:q"}, {"°", "acs:f"},
    };
    for (const Case& c : cases) {
      int length = 0;
      const auto ch = static_cast<uint8_t>(UnicodeToCp437(DecodeUtf8(c.glyph, length)));
      EXPECT_EQ(Sent(table, ch), c.sent) << c.glyph;
    }
  }
}

// A set that can be entered but not left (or the other way round) is not
// used at all: every later letter would be a line.
TEST(Charset, AnAlternateSetWithoutItsWayBackIsNotUsed) {
  for (bool has_enter : {true, false}) {
    TerminalTraits t = Xterm();
    (has_enter ? t.leave_acs : t.enter_acs) = "";
    const GlyphTable table(MakeTerminalCharset(Charset::kAscii, "xterm", t));
    for (int ch = 0; ch < 256; ++ch) EXPECT_FALSE(table[static_cast<uint8_t>(ch)].alternate) << ch;
    EXPECT_EQ(Sent(table, 0xCD), "=");
  }
}

// The Linux console shows the PC's own set; only what it would act on is
// sent otherwise.
TEST(Charset, TheLinuxConsoleInItsOwnMode) {
  for (Charset charset : {Charset::kAscii, Charset::kLatin1}) {
    const TerminalCharset t = MakeTerminalCharset(charset, "linux", Xterm());
    EXPECT_TRUE(t.pc_console);
    const GlyphTable table(t);
    EXPECT_EQ(table.EnterAlternate(), "\x1b[11m");
    EXPECT_EQ(table.LeaveAlternate(), "\x1b[10m");
    for (int ch = 1; ch < 255; ++ch) {
      const Glyph& g = table[static_cast<uint8_t>(ch)];
      EXPECT_TRUE(g.alternate);
      // NUL, BS, LF, FF, CR, SO, SI and Esc it obeys even in its PC set;
      // the other controls (the arrows ↑ ↓ → ▼ among them) it draws.
      const bool acted_on =
          (ch < 32 &&
           std::string_view("\x08\x0a\x0c\x0d\x0e\x0f\x1b").find(static_cast<char>(ch)) !=
               std::string_view::npos) ||
          ch == 127 || ch == 155;
      if (acted_on) {
        EXPECT_LT(static_cast<uint8_t>(g.bytes[0]), 0x7F) << ch;
      } else {
        EXPECT_EQ(static_cast<uint8_t>(g.bytes[0]), ch);
      }
    }
  }
  const GlyphTable table(MakeTerminalCharset(Charset::kAscii, "linux", Screen()));
  for (uint8_t arrow : {0x18, 0x19, 0x1A, 0x1F})
    EXPECT_EQ(Sent(table, arrow), "acs:" + std::string(1, static_cast<char>(arrow)));
  EXPECT_FALSE(MakeTerminalCharset(Charset::kUtf8, "linux", {}).pc_console);
}

TEST(Charset, TextForATerminalOutsideUtf8) {
  EXPECT_EQ(EncodeText("Año: 25 líneas", Charset::kLatin1), "A\xF1o: 25 l\xEDneas");
  EXPECT_EQ(EncodeText("Año: 25 líneas", Charset::kAscii), "Ano: 25 lineas");
  EXPECT_EQ(EncodeText("«€»", Charset::kLatin9), "\xAB?\xBB");  // the euro sign: no PC glyph
  EXPECT_EQ(EncodeText("Año", Charset::kUtf8), "Año");
}

// In every set a character typed is kept or refused (the reader sounds the
// bell), never lost: bytes that are no UTF-8 are what a Latin-1 terminal
// sends, whatever the locale says.
TEST(Charset, KeysTypedAreKeptOrRefusedInEverySet) {
  struct Case {
    Charset charset;
    std::string bytes;
    std::string keys;  // code page 437
    bool refused;
  } cases[] = {
      {Charset::kLatin1, "a\xF1o1", "a\xA4o1", false},
      {Charset::kLatin1, "\xE1\xE9\xED\xF3\xFA\xD1\xBF", "\xA0\x82\xA1\xA2\xA3\xA5\xA8", false},
      {Charset::kLatin1, "\x9B\xA4x", "x", true},         // a C1 control; ¤, which the PC has not
      {Charset::kLatin9, "\xF1\xBD", "\xA4", true},       // œ is not the PC's ½
      {Charset::kAscii, "a\xC3\xB1o", "a\xA4o", false},   // UTF-8 from a terminal all the same
      {Charset::kAscii, "a\xF1o1", "a\xA4o1", false},     // a Latin-1 terminal under LANG=C
      {Charset::kUtf8, "a\xF1o1", "a\xA4o1", false},      // a Latin-1 byte is no UTF-8
      {Charset::kUtf8, "\xE9\xE9x", "\x82\x82x", false},  // two leads: neither is UTF-8
      {Charset::kUtf8, "\xF1\xB1x", "\xA4\xF1x", false},  // ñ ± in Latin-1, cut short
      {Charset::kUtf8, "\xC0\xAF", "", true},  // an overlong "/": À and ¯, the PC has neither
      {Charset::kUtf8, "\xE2\x82\xAC!", "!", true},  // the euro sign, no PC glyph
      {Charset::kUtf8, "\xC3\xB1", "\xA4", false},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.SetCharset(c.charset);
    std::string keys;
    for (char b : c.bytes) decoder.Feed(static_cast<uint8_t>(b), keys);
    EXPECT_EQ(keys, c.keys) << CharsetName(c.charset) << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoder.TakeRefused(), c.refused) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoder.TakeRefused());
  }
}

// A lone byte that could start UTF-8 is a letter once nothing follows it in
// time: "año" typed one key at a time on a Latin-1 terminal.
TEST(Charset, ALatin1ByteAloneIsALetterAfterAPause) {
  KeyDecoder decoder;
  decoder.SetCharset(Charset::kAscii);
  std::string keys;
  decoder.Feed('a', keys);
  decoder.Feed(0xF1, keys);
  EXPECT_EQ(keys, "a");
  EXPECT_TRUE(decoder.EscapePending()) << "the reader must wake for it";
  decoder.Idle(kEscTimeout, keys);
  EXPECT_EQ(keys, "a\xA4");
  decoder.Feed('o', std::chrono::milliseconds{300}, keys);
  EXPECT_EQ(keys, "a\xA4o");
}

}  // namespace
}  // namespace kit
