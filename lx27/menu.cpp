// The LX-27 family menu: marker, opening screen, credits, then a loop on the
// outside menu.exe and the function key typed after it.
#include "lx27/menu.h"

#include <string>

#include "kit/core/keys.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "lx27/draw.h"

namespace lx27 {

void ShadeFill() {
  Normal();
  kit::DarkShadeBackdrop();
  kit::GotoXY(1, 1);
}

void TitleBox() {
  Bright();
  // The three rows leave column 1 uncovered below the top line, so the box spans columns 2 to 78
  // with its shadow at 79.
  kit::WriteAt(1, 1, " ┌" + kit::Repeat("─", 75) + "┐  ");
  kit::WriteAt(2, 2,
               "│      \" LX - 27 \"  Versión 1.2            ZOLAN .....two way radios        │");
  Normal();
  kit::Write(kit::kLightShade);
  Bright();
  kit::WriteAt(2, 3, "└" + kit::Repeat("─", 75) + "┘");
  Normal();
  kit::Write(kit::kLightShade);
  kit::ShadeRow(3, 4, kit::kLightShade, 77);
}

void BottomUpFill() {
  Normal();
  // Starts at row 5 to keep the title box and its shadow in rows 1 to 4.
  for (int y = 24; y >= 5; --y) {
    for (int x = 1; x <= 80; ++x) {
      kit::WriteAt(x, y, kit::kDarkShade);
    }
  }
}

void ClosingWipe() {
  for (int y = 24; y >= 1; --y) {
    // Twenty-four deletions of 15 ms each make the wipe last about 360 ms.
    kit::Delay(15);
    kit::GotoXY(1, y);
    kit::DelLine();
  }
}

void Lx27Program() {
  kit::SetBreakCheck(false);
  kit::ClrScr();
  // The marker has to exist before any child starts, because main.exe refuses to run without it;
  // it stays until the loop ends.
  kit::WriteFamilyMarker(kMarkerWritten);
  kit::FallingSweep();
  ShadeFill();
  TitleBox();
  kit::Delay(500);
  kit::Exec("kivra.exe");
  BottomUpFill();
  for (;;) {
    kit::FallingSweep();
    kit::Exec("menu.exe");
    // The function keys are told by their second code alone.
    uint8_t key = 0;
    // An extended key arrives as 0 and then its code, so the 0 is dropped here. A typed ';' (59)
    // therefore passes as F1.
    do {
      key = kit::ReadKey();
    } while (key != kit::scan::kF1 && key != kit::scan::kF2 && key != kit::scan::kF10);
    if (key == kit::scan::kF10) break;
    if (key == kit::scan::kF1) {
      kit::Exec("main.exe");
    } else {
      kit::GotoXY(1, 24);
      kit::DelLine();
      HelpMenu();
    }
    Normal();
    kit::ClrScr();
    ShadeFill();
    TitleBox();
  }
  ClosingWipe();
  kit::ClrScr();
  kit::WriteLn(kThanksLine);
  kit::EraseMarker(kMarkerErased);
  kit::GotoXY(1, 15);
}

}  // namespace lx27
