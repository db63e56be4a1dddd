#include "kit/render.h"

#include "kit/attr.h"
#include "kit/cp437.h"

namespace kit {
namespace {

void MoveTo(std::string& out, int x, int y) {  // 0-based
  out += "\x1b[";
  if (y != 0 || x != 0) {
    out += std::to_string(y + 1);
    if (x != 0) {
      out.push_back(';');
      out += std::to_string(x + 1);
    }
  }
  out.push_back('H');
}

int Digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// Code page 437 bytes that show as a blank.
bool IsBlank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

}  // namespace

void RenderFrame(const ScreenBuffer& video, ScreenBuffer& shown, int32_t& shown_attr, bool full,
                 const RenderCaps& caps, std::string& out) {
  // Terminal cursor position as we track it; -1 when unknown.
  int tx = -1, ty = -1;
  // A terminal whose clear leaves its own default colours, not the current
  // ones, gets every cell of a full paint, blanks too: no cell may show
  // colours the suite did not choose.
  const bool every_cell = full && !caps.erase_in_colour;
  if (full) {
    // Clear in light grey on black (erase takes the current background), so
    // the blank cells of the new frame cost nothing.
    AppendSgr(out, -1, kNormalAttr);
    shown_attr = kNormalAttr;
    out += "\x1b[H\x1b[2J";
    shown.Fill(Cell{' ', kNormalAttr});
    tx = ty = 0;
  } else {
    tx = shown.cursor_x;
    ty = shown.cursor_y;
  }

  for (int y = 0; y < kLines; ++y) {
    const Cell* want = video.cells[y];
    Cell* have = shown.cells[y];
    int x = 0;
    while (x < kColumns) {
      if (!every_cell && (want[x] == have[x] || (IsBlank(want[x].ch) && IsBlank(have[x].ch) &&
                                                 want[x].attr == have[x].attr))) {
        ++x;
        continue;
      }
      // Bring the cursor to (x, y) the cheapest way we know.
      if (ty != y || tx != x) {
        if (ty == y && tx < x && x - tx <= 4) {
          // A short gap in the row: re-sending the cells is cheaper than a
          // move when they are in the current attribute.
          bool same = true;
          for (int i = tx; i < x; ++i) same = same && have[i].attr == shown_attr;
          if (same) {
            for (int i = tx; i < x; ++i) AppendUtf8(out, have[i].ch);
          } else {
            out += "\x1b[" + std::to_string(x - tx) + "C";
          }
        } else if (ty + 1 == y && x == 0 && ty >= 0) {
          out += "\r\n";
        } else if (ty == y && tx < x) {
          out += "\x1b[" + std::to_string(x - tx) + "C";
        } else {
          MoveTo(out, x, y);
        }
        tx = x;
        ty = y;
      }
      // Send the run of changed cells, a repeated character once with REP.
      const Cell c = want[x];
      AppendSgr(out, shown_attr, c.attr);
      shown_attr = c.attr;
      int run = 1;
      while (x + run < kColumns && want[x + run] == c &&
             (caps.can_repeat || every_cell || !(have[x + run] == c)))
        ++run;
      // A terminal that wraps at once after the last column would scroll
      // the whole screen for the bottom-right cell: autowrap is off for it.
      const bool corner = !caps.pending_wrap && y == kLines - 1 && x + run == kColumns;
      if (corner) out += "\x1b[?7l";
      int bytes = Utf8Length(c.ch);
      AppendUtf8(out, c.ch);
      // A repeat that stops one column short of the right edge is taken by
      // some emulators (libvterm) as reaching it, so that the next character
      // would wrap: the last cell of such a run goes out as itself.
      const int tail = x + run == kColumns - 1 ? 1 : 0;
      if (caps.can_repeat && run - tail > 1 &&
          (run - 1 - tail) * bytes > 3 + Digits(run - 1 - tail)) {
        out += "\x1b[" + std::to_string(run - 1 - tail) + "b";
        if (tail) AppendUtf8(out, c.ch);
      } else {
        for (int i = 1; i < run; ++i) AppendUtf8(out, c.ch);
      }
      if (corner) out += "\x1b[?7h";
      for (int i = 0; i < run; ++i) have[x + i] = c;
      x += run;
      tx = x;
      if (tx >= kColumns && !caps.pending_wrap) {
        // Without a pending wrap the cursor's place after the last column is
        // not known for sure; forget it so the next move is absolute.
        tx = ty = -1;
      }
    }
  }
  if (tx != video.cursor_x || ty != video.cursor_y) MoveTo(out, video.cursor_x, video.cursor_y);
  shown.cursor_x = video.cursor_x;
  shown.cursor_y = video.cursor_y;
}

}  // namespace kit
