/*
 * Carries out a program's console calls on the screen buffer its backend holds. Current() supplies
 * the window, kept as zero-based inclusive edges, and the attribute for new cells. Text goes from
 * Write through PutText, which acts on control bytes, to PutGlyph, which wraps and scrolls inside
 * the window. Drawing only changes memory, so calls that wait for a key, start a tone or start a
 * program flush first. Writing, clearing and reading keys also pass through CheckBreak, which may
 * end the program.
 */
#include "kit/dos/console.h"

#include <algorithm>

#include "kit/core/cp437.h"
#include "kit/core/numbers.h"
#include "kit/dos/dosdisk.h"
#include "kit/dos/program.h"

namespace kit {

using internal::Current;
using internal::ProgramState;

namespace {

ScreenBuffer& Video() {
  return Current().backend->Screen().video;
}

void ScrollUp(ProgramState& s) {
  ScreenBuffer& v = Video();
  // Rows are copied from the top down, so each is read before it is overwritten. A window one row
  // high skips the loop and is just blanked.
  for (int y = s.wy1; y < s.wy2; ++y)
    std::copy(&v.cells[y + 1][s.wx1], &v.cells[y + 1][s.wx2 + 1], &v.cells[y][s.wx1]);
  std::fill(&v.cells[s.wy2][s.wx1], &v.cells[s.wy2][s.wx2 + 1], Cell{' ', s.attr});
}

// Moves down one row and leaves the column alone; returning to the left edge is the work of '\r'
// or of PutGlyph's wrap.
void LineFeed(ProgramState& s) {
  ScreenBuffer& v = Video();
  if (v.cursor_y >= s.wy2) {
    ScrollUp(s);
    v.cursor_y = static_cast<uint8_t>(s.wy2);
  } else {
    ++v.cursor_y;
  }
}

// Keeps the cursor inside the window: a child may have left it anywhere.
void ClampCursor(ProgramState& s) {
  ScreenBuffer& v = Video();
  v.cursor_x = static_cast<uint8_t>(std::clamp<int>(v.cursor_x, s.wx1, s.wx2));
  v.cursor_y = static_cast<uint8_t>(std::clamp<int>(v.cursor_y, s.wy1, s.wy2));
}

// Draws one byte as its glyph at the cursor and advances, wrapping at the
// window's right edge and scrolling at its bottom.
void PutGlyph(ProgramState& s, uint8_t ch) {
  ClampCursor(s);
  ScreenBuffer& v = Video();
  v.cells[v.cursor_y][v.cursor_x] = Cell{ch, s.attr};
  // The wrap happens at once, not at the next byte, so a glyph in the window's bottom-right cell
  // scrolls the window immediately.
  if (v.cursor_x >= s.wx2) {
    v.cursor_x = static_cast<uint8_t>(s.wx1);
    LineFeed(s);
  } else {
    ++v.cursor_x;
  }
}

void Beep() {
  Backend& b = *Current().backend;
  // Shows the text written so far before the tone holds the program for 100 ms.
  b.Flush();
  b.Sound(800);
  b.Delay(std::chrono::milliseconds{100});
  b.NoSound();
}

// A byte of text: the four controls the PC console acted on, else a glyph.
void PutText(ProgramState& s, uint8_t ch) {
  ScreenBuffer& v = Video();
  switch (ch) {
    case '\r':
      ClampCursor(s);
      v.cursor_x = static_cast<uint8_t>(s.wx1);
      return;
    case '\n':
      ClampCursor(s);
      LineFeed(s);
      return;
    case '\b':
      ClampCursor(s);
      if (v.cursor_x > s.wx1) --v.cursor_x;
      return;
    case '\a':
      Beep();
      return;
    default:
      PutGlyph(s, ch);
  }
}

// Ctrl-Break with the check on: the console operation that notices it ends
// the program.
void CheckBreak() {
  ProgramState& s = Current();
  if (!s.break_check) return;
  // Taken even while the exit procedures run, where it ends nothing: left
  // pending, it would keep every key wait from ever getting a key.
  if (!s.backend->TakeBreak() || s.ending) return;
  s.backend->DropTypeahead();
  // PutText is used because Write would enter CheckBreak again.
  for (char c : std::string_view("^C\r\n")) PutText(s, static_cast<uint8_t>(c));
  Halt(255);
}

}  // namespace

// ---- window and cursor

void Window(int x1, int y1, int x2, int y2) {
  // An impossible window is ignored as a whole: the old window and the cursor stay as they were.
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > kLines || x1 > x2 || y1 > y2) return;
  ProgramState& s = Current();
  s.wx1 = x1 - 1;
  s.wy1 = y1 - 1;
  s.wx2 = x2 - 1;
  s.wy2 = y2 - 1;
  Video().cursor_x = static_cast<uint8_t>(s.wx1);
  Video().cursor_y = static_cast<uint8_t>(s.wy1);
}

void GotoXY(int x, int y) {
  CheckBreak();
  ProgramState& s = Current();
  // x and y count from 1 inside the window: with its left edge at screen column 11, wx1 is 10 and
  // x = 5 gives ax = 14. A position outside the window is ignored, not clamped.
  int ax = s.wx1 + x - 1, ay = s.wy1 + y - 1;
  if (x < 1 || y < 1 || ax > s.wx2 || ay > s.wy2) return;
  Video().cursor_x = static_cast<uint8_t>(ax);
  Video().cursor_y = static_cast<uint8_t>(ay);
}

int WhereX() {
  ProgramState& s = Current();
  return Video().cursor_x - s.wx1 + 1;
}
int WhereY() {
  ProgramState& s = Current();
  return Video().cursor_y - s.wy1 + 1;
}

void ClrScr() {
  CheckBreak();
  ProgramState& s = Current();
  ScreenBuffer& v = Video();
  for (int y = s.wy1; y <= s.wy2; ++y)
    std::fill(&v.cells[y][s.wx1], &v.cells[y][s.wx2 + 1], Cell{' ', s.attr});
  // The cursor is set outright, so no ClampCursor is needed before clearing.
  v.cursor_x = static_cast<uint8_t>(s.wx1);
  v.cursor_y = static_cast<uint8_t>(s.wy1);
}

void ClrEol() {
  CheckBreak();
  ProgramState& s = Current();
  ClampCursor(s);
  ScreenBuffer& v = Video();
  std::fill(&v.cells[v.cursor_y][v.cursor_x], &v.cells[v.cursor_y][s.wx2 + 1], Cell{' ', s.attr});
}

void DelLine() {
  CheckBreak();
  ProgramState& s = Current();
  ClampCursor(s);
  ScreenBuffer& v = Video();
  // Only the rows from the cursor down move up; the column of the cursor is kept.
  for (int y = v.cursor_y; y < s.wy2; ++y)
    std::copy(&v.cells[y + 1][s.wx1], &v.cells[y + 1][s.wx2 + 1], &v.cells[y][s.wx1]);
  std::fill(&v.cells[s.wy2][s.wx1], &v.cells[s.wy2][s.wx2 + 1], Cell{' ', s.attr});
}

void InsLine() {
  CheckBreak();
  ProgramState& s = Current();
  ClampCursor(s);
  ScreenBuffer& v = Video();
  // Runs from the bottom up: going down instead would copy the cursor's row over every row below
  // it.
  for (int y = s.wy2; y > v.cursor_y; --y)
    std::copy(&v.cells[y - 1][s.wx1], &v.cells[y - 1][s.wx2 + 1], &v.cells[y][s.wx1]);
  std::fill(&v.cells[v.cursor_y][s.wx1], &v.cells[v.cursor_y][s.wx2 + 1], Cell{' ', s.attr});
}

// ---- writing

void Write(std::string_view utf8_text) {
  CheckBreak();
  ProgramState& s = Current();
  while (!utf8_text.empty()) {
    int len = 0;
    char32_t cp = DecodeUtf8(utf8_text, len);
    // DecodeUtf8 reports at least 1 even for malformed input, so the loop always advances.
    utf8_text.remove_prefix(len);
    int byte = UnicodeToCp437(cp);
    PutText(s, static_cast<uint8_t>(byte < 0 ? '?' : byte));
  }
}

// An empty text still gets the break check through Write.
void WriteLn(std::string_view utf8_text) {
  Write(utf8_text);
  ProgramState& s = Current();
  PutText(s, '\r');
  PutText(s, '\n');
}

void WriteChar(uint8_t cp437) {
  CheckBreak();
  // Goes past PutText, so bytes such as 7, 8, 10 and 13 are drawn as glyphs here instead of acting
  // as controls.
  PutGlyph(Current(), cp437);
}

void WriteChars(uint8_t cp437, int count) {
  CheckBreak();
  for (int i = 0; i < count; ++i) PutGlyph(Current(), cp437);
}

void WriteCp437(std::string_view bytes) {
  CheckBreak();
  // Unlike WriteChar, this lets the four control bytes act.
  for (char c : bytes) PutText(Current(), static_cast<uint8_t>(c));
}

void WriteInt(long long n, int width) {
  WriteCp437(FormatInt(n, width));
}
void WriteReal(double v, int width, int decimals) {
  WriteCp437(FormatFixed(v, width, decimals));
}

// ---- attributes

void TextColor(int c) {
  Current().attr = WithTextColour(Current().attr, c);
}
void TextBackground(int c) {
  Current().attr = WithBackground(Current().attr, c);
}
void HighVideo() {
  Current().attr |= kIntensityBit;
}
void LowVideo() {
  Current().attr &= static_cast<uint8_t>(~kIntensityBit);
}
void NormVideo() {
  Current().attr = Current().normal_attr & static_cast<uint8_t>(~kBlinkBit);
}
uint8_t TextAttr() {
  return Current().attr;
}
void SetTextAttr(uint8_t attr) {
  Current().attr = attr;
}

// ---- keys

uint8_t ReadKey() {
  Backend& b = *Current().backend;
  // A wait that comes back without a key goes round again, so a break is noticed before the next
  // wait.
  for (;;) {
    CheckBreak();
    b.Flush();
    if (auto key = b.ReadKeyByte(true)) return *key;
  }
}

bool KeyPressed() {
  CheckBreak();
  Backend& b = *Current().backend;
  b.Flush();
  // Peek: a byte taken is put back at the front of the buffer.
  auto key = b.ReadKeyByte(false);
  if (!key) {
    CheckBreak();
    return false;
  }
  SharedScreen& screen = b.Screen();
  if (screen.typeahead_len < sizeof screen.typeahead) {
    // The ranges overlap by all but one byte, so the move runs from the back to open a gap at the
    // front.
    std::move_backward(screen.typeahead, screen.typeahead + screen.typeahead_len,
                       screen.typeahead + screen.typeahead_len + 1);
    screen.typeahead[0] = *key;
    ++screen.typeahead_len;
  }
  return true;
}

std::string ReadLine() {
  constexpr size_t kMaxLine = 126;
  ProgramState& s = Current();
  std::string line;
  // Needs a non-empty line. At the window's left edge it steps to the end of the row above,
  // undoing a wrap made by PutGlyph.
  auto rub_out = [&] {
    ScreenBuffer& v = Video();
    if (v.cursor_x > s.wx1) {
      --v.cursor_x;
    } else if (v.cursor_y > s.wy1) {
      --v.cursor_y;
      v.cursor_x = static_cast<uint8_t>(s.wx2);
    }
    v.cells[v.cursor_y][v.cursor_x] = Cell{' ', s.attr};
    line.pop_back();
  };
  for (;;) {
    uint8_t key = ReadKey();
    if (key == kEnterKey) break;
    if (key == kBackspaceKey) {
      if (!line.empty()) rub_out();
    } else if (key == kEscKey) {
      while (!line.empty()) rub_out();
    } else if (key >= 32 && line.size() < kMaxLine) {
      // The scan code after an extended key's 0 is taken as typed, as the
      // PC's line input did.
      line.push_back(static_cast<char>(key));
      // PutGlyph draws one cell for each byte kept, which is what lets rub_out erase one cell per
      // byte.
      PutGlyph(s, key);
    }
  }
  PutText(s, '\r');
  PutText(s, '\n');
  return line;
}

namespace {
// Asks again until a line has a word in it; whatever follows the first word is dropped.
std::string ReadNumberWord() {
  for (;;) {
    std::string line = ReadLine();
    std::string_view word = FirstWord(line);
    if (!word.empty()) return std::string(word);
  }
}
}  // namespace

double ReadReal() {
  auto v = ParseReal(ReadNumberWord());
  // The dereference below relies on RunError not returning.
  if (!v) RunError(106);
  return *v;
}

int16_t ReadInt() {
  auto v = ParseInt(ReadNumberWord());
  if (!v) RunError(106);
  return *v;
}

void SetBreakCheck(bool on) {
  // The flag here gates CheckBreak; the backend is told as well so the two stay in step.
  Current().break_check = on;
  Current().backend->SetBreakCheck(on);
}

// ---- tones and time

void Sound(unsigned hz) {
  Backend& b = *Current().backend;
  b.Flush();
  b.Sound(hz);
}
void NoSound() {
  Current().backend->NoSound();
}
void Delay(int ms) {
  Backend& b = *Current().backend;
  b.Flush();
  // A negative time counts as 0, though the flush above still takes place.
  b.Delay(std::chrono::milliseconds{std::max(ms, 0)});
}
TimeOfDay GetTime() {
  return Current().backend->Time();
}
CalendarDate GetDate() {
  return Current().backend->Date();
}

// ---- processes

int Exec(std::string_view file_name) {
  Backend& b = *Current().backend;
  // Puts pending output on the screen before the other program starts.
  b.Flush();
  return b.StartProgram(file_name);
}

int ExecShell(std::string_view path) {
  Backend& b = *Current().backend;
  b.Flush();
  return b.StartShell(path);
}

std::string GetEnv(std::string_view name) {
  return Current().backend->GetEnv(name);
}

int ChangeDir(std::string_view dos_path) {
  ProgramState& s = Current();
  std::string path;
  // A nonzero refusal is handed back as the result, and the backend is not asked to change folder.
  if (int refusal = ResolveDosName(dos_path, s.disk, path)) return refusal;
  return s.backend->ChangeDir(path);
}

std::string SuiteDir() {
  return Current().disk.suite_dir;
}
std::string ConfineDir() {
  return Current().disk.confine_dir;
}
std::string TerminalType() {
  return Current().backend->TerminalType();
}
std::pair<int, int> TerminalSize() {
  return Current().backend->TerminalSize();
}

// ---- ending

long long DivInt(long long a, long long b) {
  // Checked first because integer division by zero is undefined in C++. The quotient is cut toward
  // zero: -7 by 2 gives -3, and ModInt gives -1.
  if (b == 0) RunError(200);
  return a / b;
}
long long ModInt(long long a, long long b) {
  if (b == 0) RunError(200);
  return a % b;
}
double DivReal(double a, double b) {
  // Floating-point division would quietly give an infinity or NaN, so zero, negative zero
  // included, is turned into the same run error as for integers.
  if (b == 0) RunError(200);
  return a / b;
}

}  // namespace kit
