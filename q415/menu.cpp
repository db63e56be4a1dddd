/*
 * Loops over the main menu, running the chosen program or the handbook and coming back until the
 * end is chosen. MainMenu repaints the whole screen on each call, so whatever ran in between need
 * not restore it. The marker has to be written before the first Exec and erased only at the end,
 * because the programs started from here check for it.
 */
#include "q415/menu.h"

#include <cstdint>

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "q415/handbook.h"
#include "q415/text.h"

namespace q415 {

namespace {

void DrawMenuScreen() {
  kit::PlainColours();
  kit::ClrScr();
  kit::DarkShadeBackdrop();
  kit::FamilyHeaderBox("       UHF  Mobile Transceiver   Q - 4 1 5            400 a 520 Mhz     ");

  // The key help line: two bar fields with their meaning beside them, and two
  // empty fields.
  kit::HelpBar(5, 25, "   ↑↓   ");
  // A bar changes the colours, so high intensity is set again before each meaning beside it.
  kit::HighVideo();
  kit::Write(" Scan Menú");
  kit::HelpBar(25, 25, " <ENTER> ");
  kit::HighVideo();
  kit::Write(" Ejecuta");
  kit::HelpBar(44, 25, Repeat(" ", 8));
  kit::HelpBar(63, 25, Repeat(" ", 8));

  kit::WriteHighAt(31, 11, " MENU  PRINCIPAL ");
  kit::PlainColours();
  kit::ShadowedFrame(25, 12, 53, 16, kit::kDoubleFrame, {kit::kLightShade});
  for (int i = 0; i < 3; ++i) DrawHotItem(26, 13 + i, kMenuItems[i], false);
  DrawHotItem(26, 13, kMenuItems[0], true);
}

// '1' calculation, '2' handbook, '3' end. There is no Esc here.
char MainMenu() {
  DrawMenuScreen();
  int item = 1;
  char choice = '1';
  for (;;) {
    kit::GotoXY(80, 24);
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) item = item == 1 ? 3 : item - 1;
    if (key == kit::scan::kDown) item = item == 3 ? 1 : item + 1;
    if (key == 'C' || key == 'c') {
      choice = '1';
      break;
    }
    if (key == 'I' || key == 'i') {
      choice = '2';
      break;
    }
    if (key == 'F' || key == 'f') {
      choice = '3';
      break;
    }
    // Set on every key that does not leave, so Enter returns the item under the bar. Up on item 1
    // wraps to 3, and Enter then gives '3', the end.
    choice = static_cast<char>('0' + item);
    for (int i = 1; i <= 3; ++i) DrawHotItem(26, 12 + i, kMenuItems[i - 1], i == item);
    if (key == kit::kEnterKey) break;
  }
  kit::PlainColours();
  return choice;
}

}  // namespace

void MenuProgram() {
  kit::ClrScr();
  kit::SetBreakCheck(false);
  kit::WriteFamilyMarker("q-415.INI");
  kit::Exec("qscr.exe");
  for (;;) {
    switch (MainMenu()) {
      case '1':
        kit::Exec("415clc.exe");
        break;
      case '2':
        RunHandbook();
        break;
      // MainMenu returns nothing but '1', '2' and '3', so this is the end of the program.
      default:
        kit::EraseMarker("q-415.ini");
        kit::Window(1, 1, 80, 25);
        kit::ClrScr();
        kit::WriteLn("\\\\\\\\\\  Q-415  Versión 1.2  ///// ");
        kit::WriteLn("Gracias por usar KIVRA Software !");
        kit::GotoXY(1, 10);
        return;
    }
  }
}

}  // namespace q415
