#include "kit/core/render.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string_view>

#include "kit/core/attr.h"
#include "kit/core/charset.h"
#include "kit/core/cp437.h"
#include "kit/testing/printers.h"

extern "C" {
#include <vterm.h>
}

namespace kit {
namespace {

struct Terminal {
  ScreenBuffer shown;
  int32_t attr = -1;
  std::string Render(const ScreenBuffer& video, bool full, RepeatReach rep = RepeatReach::kAny) {
    std::string out;
    RenderFrame(video, shown, attr, full, RenderCaps{rep}, out);
    return out;
  }
};

ScreenBuffer Blank() {
  ScreenBuffer b;
  b.Fill(Cell{' ', 0x07});
  return b;
}

std::string Visible(const std::string& bytes) {
  std::string v;
  for (char c : bytes)
    v += c == '\x1b' ? std::string("\\e")
         : c == '\r' ? "\\r"
         : c == '\n' ? "\\n"
                     : std::string(1, c);
  return v;
}

TEST(Render, FullPaintClearsThenSendsOnlyNonBlankCells) {
  ScreenBuffer v = Blank();
  v.cells[0][0] = Cell{0xB2, 0x07};
  v.cells[0][1] = Cell{'A', 0x70};
  Terminal t;
  std::string out = t.Render(v, true);
  EXPECT_EQ(out, "\x1b[0;37;40m\x1b[H\x1b[2J▓\x1b[30;47mA\x1b[H");
  EXPECT_EQ(t.shown.cells[0][1], (Cell{'A', 0x70}));
}

TEST(Render, NothingChangedSendsNothing) {
  ScreenBuffer v = Blank();
  v.cells[3][3] = Cell{'x', 0x0F};
  Terminal t;
  t.Render(v, true);
  EXPECT_EQ(t.Render(v, false), "");
}

TEST(Render, OnlyChangedCellsGoOut) {
  ScreenBuffer v = Blank();
  Terminal t;
  t.Render(v, true);
  v.cells[9][19] = Cell{'Z', 0x07};
  v.cursor_x = 20;
  v.cursor_y = 9;
  EXPECT_EQ(t.Render(v, false), "\x1b[10;20HZ");  // the cursor is already where it must be
}

TEST(Render, RepeatedCharactersUseRepWhenTheTerminalHasIt) {
  ScreenBuffer v = Blank();
  for (int x = 0; x < 80; ++x) v.cells[0][x] = Cell{0xB2, 0x07};
  Terminal with, without;
  std::string a = with.Render(v, true, RepeatReach::kAny);
  std::string b = without.Render(v, true, RepeatReach::kNone);
  EXPECT_NE(a.find("▓\x1b[79b"), std::string::npos);
  EXPECT_EQ(b.find("\x1b[79b"), std::string::npos);
  // Without REP: the cells' own bytes and the fixed preamble, nothing more.
  EXPECT_EQ(b.size(), std::string("\x1b[0;37;40m\x1b[H\x1b[2J").size() + 80 * 3 + 3);
}

// A terminal that repeats only ASCII (tmux, whatever TERM says) gets REP
// for a run of letters and none for a line, a shade or the line-drawing set.
TEST(Render, RepOnlyForWhatTheTerminalRepeats) {
  const GlyphTable ascii(MakeTerminalCharset(kit::Charset::kAscii, "xterm", [] {
    TerminalTraits t;
    t.enter_acs = "\x1b(0";
    t.leave_acs = "\x1b(B";
    t.acs_pairs = "qq";
    return t;
  }()));
  struct Case {
    uint8_t ch;
    RepeatReach reach;
    const GlyphTable* glyphs;
    bool rep;
  } cases[] = {
      {'=', RepeatReach::kAscii, nullptr, true},   {0xB2, RepeatReach::kAscii, nullptr, false},
      {0xCD, RepeatReach::kAscii, nullptr, false}, {0xCD, RepeatReach::kAscii, &ascii, false},
      {0xCD, RepeatReach::kAny, &ascii, true},     {0xB2, RepeatReach::kAny, nullptr, true},
      {'=', RepeatReach::kNone, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.ch) << " reach " << int(c.reach));
    ScreenBuffer v = Blank(), shown;
    for (int x = 0; x < 80; ++x) v.cells[2][x] = Cell{c.ch, 0x07};
    int32_t attr = -1;
    std::string out;
    RenderFrame(v, shown, attr, true, RenderCaps{c.reach, true, true, c.glyphs}, out);
    EXPECT_EQ(out.find("\x1b[79b") != std::string::npos, c.rep) << Visible(out);
  }
}

// Only the PC's blanks (space, 0, 255) are left out of a paint as blanks;
// the middle dots 249 and 250 are drawn.
TEST(Render, OnlyBlanksAreLeftOutOfAPaint) {
  ScreenBuffer v = Blank();
  const uint8_t kCells[] = {0, 255, 249, 250, ' '};
  for (int x = 0; x < 5; ++x) v.cells[1][x * 2] = Cell{kCells[x], 0x07};
  Terminal t;
  EXPECT_EQ(t.Render(v, true), "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[2;5H∙ ·\x1b[H");
  v.cells[1][4] = Cell{' ', 0x07};
  v.cells[1][6] = Cell{0, 0x07};
  EXPECT_EQ(t.Render(v, false), "\x1b[2;5H   \x1b[H");
}

TEST(Render, ControlBytesAreNeverSentRaw) {
  ScreenBuffer v = Blank();
  for (int b = 0; b < 32; ++b) v.cells[0][b] = Cell{static_cast<uint8_t>(b), 0x07};
  v.cells[0][32] = Cell{127, 0x07};
  Terminal t;
  std::string out = t.Render(v, true);
  std::string body = out.substr(std::string("\x1b[0;37;40m\x1b[H\x1b[2J").size());
  for (char c : body) {
    auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || u == 0x1b) << int(u);
  }
  EXPECT_NE(out.find("☺☻♥"), std::string::npos);
  EXPECT_NE(out.find("⌂"), std::string::npos);
}

std::string VideoRow(const ScreenBuffer& v, int y) {
  std::string out;
  for (const Cell& c : v.cells[y]) AppendUtf8(out, c.ch);
  return out;
}

TEST(Render, FullPaintOnATerminalWhoseClearIgnoresColoursSendsEveryCell) {
  ScreenBuffer v = Blank();
  ScreenBuffer shown;
  int32_t attr = -1;
  std::string out;
  RenderFrame(v, shown, attr, true, RenderCaps{RepeatReach::kNone, true, false}, out);
  std::string rows;
  for (int y = 0; y < kLines; ++y) rows += (y ? "\r\n" : "") + std::string(kColumns, ' ');
  EXPECT_EQ(out, "\x1b[0;37;40m\x1b[H\x1b[2J" + rows + "\x1b[H");
}

TEST(Render, BottomRightCellWithoutPendingWrapIsDrawnWithAutowrapOff) {
  ScreenBuffer v = Blank();
  v.cells[24][79] = Cell{'Z', 0x07};
  for (bool pending_wrap : {false, true}) {
    ScreenBuffer shown = Blank();
    int32_t attr = 0x07;
    std::string out;
    RenderFrame(v, shown, attr, false, RenderCaps{RepeatReach::kNone, pending_wrap}, out);
    EXPECT_EQ(out, pending_wrap ? "\x1b[25;80HZ\x1b[H" : "\x1b[25;80H\x1b[?7lZ\x1b[?7h\x1b[H");
  }
}

// A terminal emulator fed with the renderer's bytes, read back cell by cell.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kLines, kColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The cell as glyph and PC attribute; -1 for a colour left to the terminal.
  std::pair<char32_t, int> At(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
    char32_t ch = c.chars[0] == 0 ? U' ' : c.chars[0];
    if (!VTERM_COLOR_IS_INDEXED(&c.fg) || !VTERM_COLOR_IS_INDEXED(&c.bg)) return {ch, -1};
    auto pc = [](int ansi) { return AnsiColour(ansi & 7) | (ansi & 8); };
    return {ch,
            pc(c.fg.indexed.idx) | (pc(c.bg.indexed.idx) & 7) << 4 | (c.attrs.blink ? 0x80 : 0)};
  }
  bool Reversed(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
    return c.attrs.reverse;
  }
  std::string Row(int y) const {
    std::string out;
    for (int x = 0; x < kColumns; ++x) {
      char32_t c = At(x, y).first;
      int b = UnicodeToCp437(c);
      AppendUtf8(out, static_cast<uint8_t>(b < 0 ? '?' : b));
    }
    return out;
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col, pos.row};
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// What xterm's description says of its alternate character set.
TerminalTraits XtermTraits() {
  TerminalTraits t;
  t.enter_acs = "\x1b(0";
  t.leave_acs = "\x1b(B";
  t.acs_pairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  return t;
}

// The character a VT100 shows for a byte of its line-drawing set.
char32_t DecGraphic(char c) {
  static const char32_t kSet[] = {
      0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // ` a b c d e f g
      0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,  // h i j k l m n o
      0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,  // p q r s t u v w
      0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};         // x y z { | } ~
  return c >= '`' && c <= '~' ? kSet[c - '`'] : static_cast<char32_t>(c);
}

// A frame in UTF-8 (no table), in ASCII and in Latin-1 on a terminal with
// xterm's alternate character set: the cell as the terminal shows it.
struct Charset {
  const char* name;
  std::optional<GlyphTable> glyphs;
  // The bytes as the emulator, a UTF-8 terminal, is to read them.
  std::string ForEmulator(const std::string& out) const {
    if (!glyphs || std::string_view(name) != "latin1") return out;
    std::string utf8;
    for (unsigned char b : out) AppendUtf8(utf8, static_cast<char32_t>(b));
    return utf8;
  }
  // What a cell should show: its code point, or as the table sends it.
  std::pair<char32_t, bool> Shows(uint8_t ch) const {
    if (!glyphs) return {Cp437ToUnicode(ch), false};
    const Glyph& g = (*glyphs)[ch];
    const auto byte = static_cast<unsigned char>(g.bytes[0]);
    return {g.alternate ? DecGraphic(static_cast<char>(byte)) : byte, g.reversed};
  }
};

// Random frames (runs up to the last column, the bottom-right cell, blanks of
// every kind, blink on and off, the cursor parked after them) must leave the
// emulated terminal showing exactly video memory, with every capability mix
// and in every character set.
TEST(Render, RandomFramesShowOnATerminalExactlyAsInVideoMemory) {
  const Charset charsets[] = {
      {"utf8", std::nullopt},
      {"ascii", GlyphTable(MakeTerminalCharset(kit::Charset::kAscii, "xterm", XtermTraits()))},
      {"latin1", GlyphTable(MakeTerminalCharset(kit::Charset::kLatin1, "xterm", XtermTraits()))},
  };
  for (const Charset& set : charsets) {
    SCOPED_TRACE(set.name);
    constexpr uint8_t kGlyphs[] = {' ',  0,    255,  'A',  'z',  1,    3,    7,    8,
                                   10,   13,   27,   127,  0xB0, 0xB2, 0xC4, 0xCD, 0xA4,
                                   0xE1, 0xDB, 0xC9, 0xBA, 0xD9, 0xA2, 0xAB, 0xF8};
    constexpr uint8_t kAttrs[] = {0x07, 0x0F, 0x70, 0x8F, 0x87, 0x1E, 0x4C, 0xF0, 0x00, 0x77, 0x08};
    for (int mode = 0; mode < 12; ++mode) {
      constexpr RepeatReach kReach[] = {RepeatReach::kNone, RepeatReach::kAny, RepeatReach::kAscii};
      const RenderCaps caps{kReach[(mode & 1) + (mode >= 8)], (mode & 2) != 0, (mode & 4) != 0,
                            set.glyphs ? &*set.glyphs : nullptr};
      std::mt19937 rng(20261223 + mode);
      auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      auto cell = [&] { return Cell{kGlyphs[pick(sizeof kGlyphs)], kAttrs[pick(sizeof kAttrs)]}; };
      Emulator term;
      ScreenBuffer video = Blank(), shown;
      int32_t shown_attr = -1;
      for (int frame = 0; frame < 500; ++frame) {
        for (int n = pick(6); n > 0; --n) {
          const int y = pick(4) == 0 ? kLines - 1 : pick(kLines), x = pick(kColumns);
          const int len = pick(3) == 0 ? kColumns - x : 1 + pick(12);
          const Cell same = cell();
          const bool repeated = pick(2) == 0;
          for (int i = x; i < std::min(kColumns, x + len); ++i)
            video.cells[y][i] = repeated ? same : cell();
        }
        video.cursor_x = static_cast<uint8_t>(pick(3) == 0 ? kColumns - 1 : pick(kColumns));
        video.cursor_y = static_cast<uint8_t>(pick(kLines));
        if (pick(40) == 0) {  // an outside program reset the colours
          term.Feed("\x1b[0m");
          shown_attr = -1;
        }
        std::string out;
        RenderFrame(video, shown, shown_attr, frame == 0 || pick(60) == 0, caps, out);
        for (unsigned char b : out) {
          ASSERT_TRUE((b >= 0x20 && b != 0x7F) || b == 0x1B || b == '\r' || b == '\n')
              << "raw control " << int(b);
          if (std::string_view(set.name) == "ascii") {
            ASSERT_LT(b, 0x80);
          }
        }
        term.Feed(set.ForEmulator(out));
        for (int y = 0; y < kLines; ++y)
          for (int x = 0; x < kColumns; ++x) {
            const Cell want = video.cells[y][x];
            const auto [shows, reversed] = set.Shows(want.ch);
            ASSERT_EQ(term.Reversed(x, y), reversed) << x + 1 << "," << y + 1;
            ASSERT_EQ(term.At(x, y), (std::pair<char32_t, int>{shows, want.attr}))
                << "mode " << mode << " frame " << frame << " at " << x + 1 << "," << y + 1
                << "\nterminal " << term.Row(y) << "\nvideo    " << VideoRow(video, y) << "\nsent "
                << Visible(out);
          }
        ASSERT_EQ(term.Cursor(), (std::pair<int, int>{video.cursor_x, video.cursor_y}))
            << "frame " << frame;
      }
    }
  }
}

}  // namespace
}  // namespace kit
