// The LX-27 family menu: marker, opening screen, credits, then a loop on the
// outside menu.exe and the function key typed after it.
#include "lx27/menu.h"

#include <string>

#include "kit/console.h"
#include "kit/keys.h"
#include "kit/marker.h"
#include "kit/tones.h"
#include "lx27/draw.h"

namespace lx27 {

using namespace kit;

void ShadeFill() {
  Normal();
  GotoXY(1, 1);
  for (int i = 0; i < 24; ++i) WriteChars(kDarkShade, 80);
  GotoXY(1, 1);
}

void TitleBox() {
  Bright();
  PutText(1, 1, " ┌" + Repeat("─", 75) + "┐  ");
  PutText(2, 2, "│      \" LX - 27 \"  Versión 1.2            ZOLAN .....two way radios        │");
  Normal();
  WriteChar(kLightShade);
  Bright();
  PutText(2, 3, "└" + Repeat("─", 75) + "┘");
  Normal();
  WriteChar(kLightShade);
  PutRun(3, 4, kLightShade, 77);
}

void BottomUpFill() {
  Normal();
  for (int y = 24; y >= 5; --y) {
    for (int x = 1; x <= 80; ++x) {
      GotoXY(x, y);
      WriteChar(kDarkShade);
    }
  }
}

void ClosingWipe() {
  for (int y = 24; y >= 1; --y) {
    Delay(15);
    GotoXY(1, y);
    DelLine();
  }
}

void Lx27Program() {
  SetBreakCheck(false);
  ClrScr();
  WriteFamilyMarker(kMarkerWritten);
  kit::FallingSweep();
  ShadeFill();
  TitleBox();
  Delay(500);
  Exec("kivra.exe");
  BottomUpFill();
  for (;;) {
    kit::FallingSweep();
    Exec("menu.exe");
    // The function keys are told by their second code alone.
    uint8_t key = 0;
    do {
      key = ReadKey();
    } while (key != scan::kF1 && key != scan::kF2 && key != scan::kF10);
    if (key == scan::kF10) break;
    if (key == scan::kF1) {
      Exec("main.exe");
    } else {
      GotoXY(1, 24);
      DelLine();
      HelpMenu();
    }
    Normal();
    ClrScr();
    ShadeFill();
    TitleBox();
  }
  ClosingWipe();
  ClrScr();
  WriteLn(kThanksLine);
  EraseMarker(kMarkerErased);
  GotoXY(1, 15);
}

}  // namespace lx27
