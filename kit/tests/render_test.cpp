/*
 * Compares the bytes the renderer emits for a video buffer with the escape sequences expected. A
 * small terminal model carries the shown cells and the current attribute from one frame to the
 * next, so a test can paint in full and then ask for the difference alone.
 */
#include "kit/render.h"

#include <gtest/gtest.h>

#include "kit/cp437.h"

namespace kit {
namespace {

struct Terminal {
  ScreenBuffer shown;
  // Lies outside the byte range, so it equals no cell's attribute before the first frame.
  int32_t attr = -1;
  std::string Render(const ScreenBuffer& video, bool full, bool rep = true) {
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
  // Indices count from 0, the sequence from 1: cell [9][19] is row 10, column 20. Printing Z
  // leaves the cursor at index 20, and attribute 0x07 still holds, so no colour is sent.
  EXPECT_EQ(t.Render(v, false), "\x1b[10;20HZ");  // the cursor is already where it must be
}

TEST(Render, RepeatedCharactersUseRepWhenTheTerminalHasIt) {
  ScreenBuffer v = Blank();
  for (int x = 0; x < 80; ++x) v.cells[0][x] = Cell{0xB2, 0x07};
  Terminal with, without;
  std::string a = with.Render(v, true, true);
  std::string b = without.Render(v, true, false);
  // One glyph is sent and then repeated 79 times, which fills the 80 columns.
  EXPECT_NE(a.find("▓\x1b[79b"), std::string::npos);
  EXPECT_EQ(b.find("\x1b[79b"), std::string::npos);
  // Without REP: the cells' own bytes and the fixed preamble, nothing more.
  EXPECT_EQ(b.size(), std::string("\x1b[0;37;40m\x1b[H\x1b[2J").size() + 80 * 3 + 3);
}

TEST(Render, ControlBytesAreNeverSentRaw) {
  ScreenBuffer v = Blank();
  for (int b = 0; b < 32; ++b) v.cells[0][b] = Cell{static_cast<uint8_t>(b), 0x07};
  v.cells[0][32] = Cell{127, 0x07};
  Terminal t;
  std::string out = t.Render(v, true);
  // The preamble is cut off first; ESC still passes below because cursor and colour sequences
  // begin with it.
  std::string body = out.substr(std::string("\x1b[0;37;40m\x1b[H\x1b[2J").size());
  for (char c : body) {
    auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || u == 0x1b) << int(u);
  }
  EXPECT_NE(out.find("☺☻♥"), std::string::npos);
  EXPECT_NE(out.find("⌂"), std::string::npos);
}

}  // namespace
}  // namespace kit
