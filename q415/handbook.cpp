/*
 * Shows a pop-up menu and, on a choice, one section of text pages inside a frame of its own.
 * HandbookMenu reduces the keys to a digit or 'X', RunHandbook turns the digit into a section
 * number, and ViewPages draws pages until Esc. The frame has to be drawn before the pages, because
 * it also sets the window their lines and columns count from.
 */
#include "q415/handbook.h"

#include <cstdint>
#include <string>

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"
#include "q415/pages.h"
#include "q415/text.h"

namespace q415 {

namespace {

// 'X' when the menu is left with Esc.
char HandbookMenu() {
  kit::NormVideo();
  kit::PlainColours();
  kit::ShadowedFrame(27, 15, 53, 19, kit::kDoubleFrame, {kit::kLightShade});
  for (int i = 0; i < 3; ++i) DrawHotItem(28, 16 + i, kHandbookItems[i], false);
  int item = 1;
  char choice = '1';
  DrawHotItem(28, 16, kHandbookItems[0], true);
  for (;;) {
    kit::GotoXY(80, 24);
    const uint8_t key = kit::ReadKey();
    if (key == kit::kEscKey) {
      choice = 'X';
      break;
    }
    if (key == kit::scan::kUp) item = item == 1 ? 3 : item - 1;
    if (key == kit::scan::kDown) item = item == 3 ? 1 : item + 1;
    if (key == 'A' || key == 'a') {
      choice = '1';
      break;
    }
    if (key == 'E' || key == 'e') {
      choice = '2';
      break;
    }
    if (key == 'C' || key == 'c') {
      choice = '3';
      break;
    }
    // The choice follows the bar before Enter is tested, so Enter returns the highlighted item:
    // Down, Down, Enter gives '3'. The letter keys leave at once and do not move the bar.
    choice = static_cast<char>('0' + item);
    for (int i = 1; i <= 3; ++i) DrawHotItem(28, 15 + i, kHandbookItems[i - 1], i == item);
    if (key == kit::kEnterKey) break;
  }
  kit::PlainColours();
  return choice;
}

void DrawHandbookFrame() {
  kit::Window(1, 1, 80, 25);
  kit::ClrScr();
  kit::WriteAt(1, 1, kit::FrameLine("╔", "═", 77, "╗"));
  kit::WriteAt(1, 2, kit::FrameLine("║", "█", 6, " "));
  kit::WriteHigh("ZOLAN Two Way Radios   *  MANUAL DE AYUDA  *  Q-415 Versión 1.2");
  kit::Write(kit::FrameLine(" ", "█", 6, "║"));
  kit::DrawFrame(1, 3, 79, 24, kit::kDoubleFrameBody);
  kit::Window(3, 4, 78, 23);
}

int PageCount(int section) {
  return static_cast<int>(Section(section).pages.size());
}

}  // namespace

// Pages count from 1, so page must lie between 1 and the section's page count; ViewPages calls
// this only within that range. A section with an empty title gets no page number either.
void DrawPage(int section, int page) {
  const HandbookSection& s = Section(section);
  kit::ClrScr();
  if (*s.title) {
    kit::GotoXY(1, 1);
    kit::HighVideo();
    kit::Write(s.title);
    kit::WriteInt(page);
    kit::NormVideo();
  }
  for (const PageText& t : s.pages[static_cast<size_t>(page - 1)]) {
    kit::GotoXY(t.column, t.line);
    if (t.high) kit::HighVideo();
    kit::Write(t.text);
    kit::NormVideo();
  }
  kit::HelpBar(1, 20, "               Cursores ↑↓ Scan pantallas               <ESC> Menú        ");
}

void ViewPages(int section) {
  const int last = PageCount(section);
  int page = 1;
  bool done = false;
  // A page beyond either end is not drawn but clamped back, so Up on the
  // first page and Down on the last change nothing; any other key redraws.
  while (!done) {
    if (page >= 1 && page <= last) {
      DrawPage(section, page);
      if (page == last) {
        kit::Tick(800, 50);
      }
    }
    // With three pages, Down on page 3 makes page 4, which is skipped above without drawing or
    // tick and set back to 3 here before the next key is read.
    if (page > last) page = last;
    if (page < 1) page = 1;
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) --page;
    if (key == kit::scan::kDown) ++page;
    if (key == kit::kEscKey) done = true;
  }
}

void RunHandbook() {
  const char choice = HandbookMenu();
  if (choice >= '1' && choice <= '3') {
    kit::FallingSweep();
    DrawHandbookFrame();
    ViewPages(choice - '0');
  }
  // Clears only the current window, so after a section its frame stays until the caller redraws.
  kit::ClrScr();
  kit::Window(1, 1, 80, 25);
}

}  // namespace q415
