/*
 * Runs the family menu as a loop: Menu draws the screen and blocks until ENTER, and MenuProgram
 * turns the item it returns into a program start or into Leave. The marker ties the parts
 * together: it is written before the first start and erased on the way out, so the programs that
 * check it run only while the menu is active.
 */
#include "mt318/menu.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "mt318/screen.h"

namespace mt318 {
namespace {

void DrawItem(int item, bool bar) {
  kit::MenuItem(26, 12 + item, kMenuItems[item - 1], bar);
}

void DrawMenuScreen() {
  kit::ClrScr();
  kit::PlainColours();
  kit::DarkShadeBackdrop();
  kit::FamilyHeaderBox("       VHF  Mobile Transceiver   M T - 3 1 8                            ");
  HelpLine("                Cursores  ↑↓  Scan Menú            <──┘  Ejecuta                ");
  kit::WriteHighAt(31, 11, " MENU  PRINCIPAL ");
  kit::ShadowedFrame(25, 12, 53, 17, kit::kDoubleFrame, {kit::kLightShade});
  for (int item = 1; item <= 4; ++item) kit::WriteAt(26, 12 + item, kMenuItems[item - 1]);
}

// One visit of the menu: returns the item chosen with ENTER.
int Menu() {
  DrawMenuScreen();
  int current = 1;
  DrawItem(current, true);
  for (;;) {
    kit::GotoXY(80, 24);
    uint8_t key = kit::ReadKey();
    // The bar wraps: Up on item 1 gives 4, Down on item 4 gives 1. Other keys leave current as it
    // is.
    if (key == kit::scan::kUp) current = current == 1 ? 4 : current - 1;
    if (key == kit::scan::kDown) current = current == 4 ? 1 : current + 1;
    // The item just left is a neighbour of the new one, so blanking both neighbours clears the old
    // bar without remembering it.
    DrawItem(current == 1 ? 4 : current - 1, false);
    DrawItem(current == 4 ? 1 : current + 1, false);
    DrawItem(current, true);
    if (key == kit::kEnterKey) return current;
  }
}

void Leave() {
  kit::ClrScr();
  kit::EraseMarker("mt318.ini");
  kit::FallingSweep();
  kit::WriteLn("« MT-318 » Versión 1.5 ");
  kit::WriteLn("Gracias por usar Kivra Software !");
  kit::GotoXY(1, 10);
}

}  // namespace

void MenuProgram() {
  // Must come before the first Exec, because MtpresProgram checks the marker before it draws.
  kit::WriteFamilyMarker("mt318.INI");
  kit::SetBreakCheck(false);
  kit::PlainColours();
  kit::Exec("mtpres.EXE");
  kit::ClrScr();
  for (;;) {
    switch (Menu()) {
      case 1:
        kit::Exec("calculo.exe");
        break;
      case 2:
        kit::Exec("inverse.EXE");
        break;
      case 3:
        kit::Exec("info.exe");
        break;
      // Only item 4 is left to land here, as Menu returns 1 to 4.
      default:
        Leave();
        return;
    }
  }
}

}  // namespace mt318
