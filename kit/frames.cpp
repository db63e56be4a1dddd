#include "kit/frames.h"

#include <string>

#include "kit/console.h"
#include "kit/text.h"

namespace kit {

void DarkShadeBackdrop() {
  for (int y = 1; y <= 24; ++y) {
    GotoXY(1, y);
    Write(Repeat("▓", 80));
  }
}

void FamilyHeaderBox(std::string_view model_line) {
  GotoXY(4, 3);
  Write("┌" + Repeat("─", 72) + "┐");
  GotoXY(4, 4);
  Write("│       ");
  HighVideo();
  Write("Z O L A N  . . .  Two Way Radios");
  NormVideo();
  Write(Repeat(" ", 33) + "│░");
  GotoXY(4, 5);
  Write("│" + Repeat(" ", 72) + "│░");
  GotoXY(4, 6);
  Write("│");
  Write(model_line);
  Write("│░");
  GotoXY(4, 7);
  Write("└" + Repeat("─", 72) + "┘░");
  GotoXY(4, 8);
  Write("▓▓" + Repeat("░", 73));
}

}  // namespace kit
