#include "standins/menu_standin.h"

#include <string>

#include "kit/attr.h"
#include "kit/console.h"
#include "kit/text.h"

namespace standins {

namespace {

void Bright() {
  kit::NormVideo();
  kit::HighVideo();
}

void Put(int x, int y, std::string_view text) {
  kit::GotoXY(x, y);
  kit::Write(text);
}

// One choice: the key name bright, its meaning normal, across the box; the
// frame stays bright like the rest of it.
void Choice(int y, const char* key, const char* meaning) {
  Bright();
  Put(14, y, "║ ");
  kit::Write(key);
  kit::NormVideo();
  kit::Write(meaning);
  Bright();
  Put(51, y, "║");
}

}  // namespace

void Lx27MenuProgram() {
  // The box lies where both the calculator's entry box and the help menu
  // will cover it.
  Bright();
  Put(14, 10, "╔" + kit::Repeat("═", 36) + "╗");
  for (int y = 11; y <= 15; ++y) Put(14, y, "║" + std::string(36, ' ') + "║");
  Put(14, 16, "╚" + kit::Repeat("═", 36) + "╝");
  Choice(11, "F1  ", "Cálculo de Cristales y Divisor");
  Choice(13, "F2  ", "Ayuda");
  Choice(15, "F10 ", "Salir");
  kit::NormVideo();
  for (int y = 11; y <= 16; ++y) Put(52, y, "▒");
  Put(15, 17, kit::Repeat("▒", 38));

  // The key bar; lx-27 deletes this line before its help.
  Put(1, 24, std::string(80, ' '));
  Bright();
  Put(1, 24, "  F1 F2 F10 ");
  kit::SetTextAttr(kit::kBarAttr);
  kit::Write(" Elija una opción ");
  kit::NormVideo();
  // Leave the cursor on a cell in the normal attribute: the next program
  // takes its normal video from the cell under the cursor.
  kit::GotoXY(80, 25);
}

}  // namespace standins
