#include "kit/core/render.h"

#include "kit/core/attr.h"

namespace kit {
namespace {

// Every control sequence the renderer sends, by what it does. The counted
// ones are CSI, the count, then their final byte.
constexpr struct {
  std::string_view csi = "\x1b[";
  std::string_view clear_page = "\x1b[H\x1b[2J";  // home, then erase the whole page
  std::string_view next_line = "\r\n";            // column 1 of the row below
  std::string_view reverse_on = "\x1b[7m";
  std::string_view reverse_off = "\x1b[27m";
  std::string_view autowrap_off = "\x1b[?7l";
  std::string_view autowrap_on = "\x1b[?7h";
  char position = 'H';  // CSI row ; column H, both 1-based, 1 left out
  char forward = 'C';   // CSI n C: n columns right
  char repeat = 'b';    // CSI n b: the preceding character n times more
} kSequence;

void Counted(std::string& out, int n, char final_byte) {
  out += kSequence.csi;
  out += std::to_string(n);
  out.push_back(final_byte);
}

void MoveTo(std::string& out, int x, int y) {  // 0-based
  out += kSequence.csi;
  if (y != 0 || x != 0) {
    out += std::to_string(y + 1);
    if (x != 0) {
      out.push_back(';');
      out += std::to_string(x + 1);
    }
  }
  out.push_back(kSequence.position);
}

int Digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

// Code page 437 bytes that show as a blank.
bool IsBlank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

const GlyphTable& Utf8Glyphs() {
  static const GlyphTable table;
  return table;
}

// The terminal's state beside the cursor: its SGR pen (shown_attr) and
// whether it is in the alternate character set.
class Pen {
 public:
  Pen(const GlyphTable& glyphs, int32_t& shown_attr, std::string& out)
      : glyphs_(glyphs), shown_(shown_attr), out_(out) {}

  // The pen a cell is drawn with: its attribute, and reverse video for a
  // glyph drawn as a reversed blank.
  int32_t For(Cell c) const { return c.attr | (glyphs_[c.ch].reversed ? kReversedPen : 0); }

  [[gnu::noinline]] void Set(int32_t want) {
    if (shown_ == want) return;
    // From an unknown state every part is set, reverse video off among them.
    const bool was_reversed = shown_ >= 0 && (shown_ & kReversedPen);
    const bool reversed = want & kReversedPen;
    if (shown_ < 0 || (shown_ & 0xFF) != (want & 0xFF))
      AppendSgr(out_, shown_ < 0 ? -1 : (shown_ & 0xFF), static_cast<uint8_t>(want));
    if (reversed != was_reversed) out_ += reversed ? kSequence.reverse_on : kSequence.reverse_off;
    shown_ = want;
  }

  [[gnu::noinline]] void Put(uint8_t ch) {
    const Glyph& g = glyphs_[ch];
    if (g.alternate != alternate_) Switch();
    out_.append(g.bytes, g.size);
  }
  int Size(uint8_t ch) const { return glyphs_[ch].size; }
  // Whether the terminal's pen is `pen` now.
  bool Shows(int32_t pen) const { return shown_ == pen; }

  // Whether REP may follow the cell: the terminal repeats the character.
  // Where it repeats only ASCII, only a printable one outside the
  // alternate character set.
  bool Repeatable(uint8_t ch, RepeatReach repeat) const {
    const Glyph& g = glyphs_[ch];
    if (repeat == RepeatReach::kAny) return true;
    return repeat == RepeatReach::kAscii && g.size == 1 && !g.alternate && g.bytes[0] >= 0x20 &&
           g.bytes[0] < 0x7F;
  }

  // The terminal is left in its ordinary character set after every frame.
  void Finish() {
    if (alternate_) Switch();
  }

 private:
  // Into the alternate character set, or out of it.
  [[gnu::noinline]] void Switch() {
    alternate_ = !alternate_;
    out_ += alternate_ ? glyphs_.EnterAlternate() : glyphs_.LeaveAlternate();
  }

  const GlyphTable& glyphs_;
  int32_t& shown_;
  std::string& out_;
  bool alternate_ = false;
};

// Where the terminal's cursor is as far as we know; -1: not known.
struct Cursor {
  int x = -1, y = -1;
};

// Brings the cursor from `at` to (x, y) the cheapest way we know; `row` is
// what the terminal shows on row y.
void BringCursor(Pen& pen, const Cell* row, Cursor& at, int x, int y, std::string& out) {
  if (at.y == y && at.x == x) return;
  if (at.y == y && at.x < x && x - at.x <= 4) {
    // A short gap in the row: re-sending the cells is cheaper than a move
    // when they are in the current attribute.
    bool same = true;
    for (int i = at.x; i < x; ++i) same = same && pen.Shows(pen.For(row[i]));
    if (same) {
      for (int i = at.x; i < x; ++i) pen.Put(row[i].ch);
    } else {
      Counted(out, x - at.x, kSequence.forward);
    }
  } else if (at.y + 1 == y && x == 0 && at.y >= 0) {
    out += kSequence.next_line;
  } else if (at.y == y && at.x < x) {
    Counted(out, x - at.x, kSequence.forward);
  } else {
    MoveTo(out, x, y);
  }
  at = {x, y};
}

// Sends the run of cells from (x, y) on that must change, the cursor being
// there, a repeated character once with REP where the terminal repeats it;
// `have` (the row as shown) takes the run. Returns the run's length.
int SendRun(Pen& pen, const Cell* want, Cell* have, int x, int y, bool every_cell,
            const RenderCaps& caps, std::string& out) {
  const Cell c = want[x];
  pen.Set(pen.For(c));
  const bool can_repeat = pen.Repeatable(c.ch, caps.repeat);
  int run = 1;
  while (x + run < kColumns && want[x + run] == c &&
         (can_repeat || every_cell || !(have[x + run] == c)))
    ++run;
  // A terminal that wraps at once after the last column would scroll the
  // whole screen for the bottom-right cell: autowrap is off for it.
  const bool corner = !caps.pending_wrap && y == kLines - 1 && x + run == kColumns;
  if (corner) out += kSequence.autowrap_off;
  const int bytes = pen.Size(c.ch);
  pen.Put(c.ch);
  // A repeat that stops one column short of the right edge is taken by some
  // emulators (libvterm) as reaching it, so that the next character would
  // wrap: the last cell of such a run goes out as itself.
  const int tail = x + run == kColumns - 1 ? 1 : 0;
  const int repeats = run - 1 - tail;
  if (can_repeat && repeats > 0 && repeats * bytes > 3 + Digits(repeats)) {
    Counted(out, repeats, kSequence.repeat);
    if (tail) pen.Put(c.ch);
  } else {
    for (int i = 1; i < run; ++i) pen.Put(c.ch);
  }
  if (corner) out += kSequence.autowrap_on;
  for (int i = 0; i < run; ++i) have[x + i] = c;
  return run;
}

// Whether a cell must be sent: it differs from what the terminal shows (a
// blank of one kind for a blank of another in the same colours does not).
bool MustSend(Cell want, Cell have) {
  return !(want == have) && !(IsBlank(want.ch) && IsBlank(have.ch) && want.attr == have.attr);
}

}  // namespace

void RenderFrame(const ScreenBuffer& video, ScreenBuffer& shown, int32_t& shown_attr, bool full,
                 const RenderCaps& caps, std::string& out) {
  const GlyphTable& glyphs = caps.glyphs ? *caps.glyphs : Utf8Glyphs();
  Pen pen(glyphs, shown_attr, out);
  Cursor at{shown.cursor_x, shown.cursor_y};
  // A terminal whose clear leaves its own default colours, not the current
  // ones, gets every cell of a full paint, blanks too: no cell may show
  // colours the suite did not choose.
  const bool every_cell = full && !caps.erase_in_colour;
  if (full) {
    // Clear in light grey on black (erase takes the current background), so
    // the blank cells of the new frame cost nothing.
    out += glyphs.Reset();
    AppendSgr(out, -1, kNormalAttr);
    shown_attr = kNormalAttr;
    out += kSequence.clear_page;
    shown.Fill(Cell{' ', kNormalAttr});
    at = {0, 0};
  }
  for (int y = 0; y < kLines; ++y) {
    const Cell* want = video.cells[y];
    Cell* have = shown.cells[y];
    for (int x = 0; x < kColumns;) {
      if (!every_cell && !MustSend(want[x], have[x])) {
        ++x;
        continue;
      }
      BringCursor(pen, have, at, x, y, out);
      x += SendRun(pen, want, have, x, y, every_cell, caps, out);
      // Without a pending wrap the cursor's place after the last column is
      // not known for sure; forget it so the next move is absolute.
      at.x = x;
      if (x >= kColumns && !caps.pending_wrap) at = {};
    }
  }
  pen.Finish();
  if (at.x != video.cursor_x || at.y != video.cursor_y) MoveTo(out, video.cursor_x, video.cursor_y);
  shown.cursor_x = video.cursor_x;
  shown.cursor_y = video.cursor_y;
}

}  // namespace kit
