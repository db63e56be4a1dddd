#include "karvon/menu.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace karvon {
namespace {

constexpr int kItems = 5;
constexpr int kFirstRow = 12;

void DrawItem(int item, bool bar) {
  kit::MenuItem(25, kFirstRow - 1 + item, kKarvonItems[item - 1], bar);
}

void DrawMenuScreen() {
  kit::ClrScr();
  kit::PlainColours();
  kit::DarkShadeBackdrop();
  kit::ShadowedBox(4, 3, 77, 7, false);
  kit::WriteAt(5, 4, "       ");
  kit::WriteHigh("Z O L A N  . . .  Two Way Radios");
  kit::WriteAt(5, 6, "       K A R V O N   S R L   Series      Datos de canales para la EPROM");

  kit::HelpBar(1, 24,
               "                Cursores  ↑↓  Scan Menú            <──┘  Ejecuta                ");

  kit::WriteHighAt(32, 10, " MENU  PRINCIPAL ");
  kit::ShadowedFrame(24, kFirstRow - 1, 55, kFirstRow + kItems, kit::kDoubleFrame,
                     {kit::kLightShade});
  for (int item = 1; item <= kItems; ++item)
    kit::WriteAt(25, kFirstRow - 1 + item, kKarvonItems[item - 1]);
}

// One visit of the menu: returns the item chosen with ENTER.
int Menu() {
  DrawMenuScreen();
  int current = 1;
  DrawItem(current, true);
  for (;;) {
    // Line 25 stays blank in light grey on black: a generator started from
    // here takes its normal colours from the cell under the cursor.
    kit::GotoXY(1, 25);
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) current = current == 1 ? kItems : current - 1;
    if (key == kit::scan::kDown) current = current == kItems ? 1 : current + 1;
    for (int item = 1; item <= kItems; ++item) DrawItem(item, item == current);
    if (key == kit::kEnterKey) {
      kit::GotoXY(1, 25);
      return current;
    }
  }
}

void Leave() {
  kit::ClrScr();
  kit::EraseMarker("karvon.ini");
  kit::FallingSweep();
  kit::WriteLn("« KARVON SRL Series » Versión 1.0 ");
  kit::WriteLn("Gracias por usar Kivra Software !");
  kit::GotoXY(1, 10);
}

}  // namespace

void KarvonMenuProgram() {
  // The generators refuse to run unless this marker is there.
  kit::WriteFamilyMarker("karvon.INI");
  kit::SetBreakCheck(false);
  kit::PlainColours();
  for (;;) {
    const int item = Menu();
    if (item == kItems) {
      Leave();
      return;
    }
    kit::Exec(kKarvonPrograms[item - 1]);
  }
}

}  // namespace karvon
