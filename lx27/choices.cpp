#include "lx27/choices.h"

#include "kit/dos/console.h"
#include "kit/dos/frames.h"

namespace lx27 {

namespace {

void Bright() {
  kit::NormVideo();
  kit::HighVideo();
}

// One choice inside the box: the key name bright, its meaning normal.
void Choice(int y, const char* key, const char* meaning) {
  Bright();
  kit::WriteAt(16, y, key);
  kit::NormVideo();
  kit::Write(meaning);
}

}  // namespace

void Lx27MenuProgram() {
  // The box lies where both the calculator's entry box and the help menu
  // will cover it.
  Bright();
  kit::DrawFrame(14, 10, 51, 16, kit::kDoubleFrame);
  Choice(11, "F1  ", "Cálculo de Cristales y Divisor");
  Choice(13, "F2  ", "Ayuda");
  Choice(15, "F10 ", "Salir");
  kit::NormVideo();
  kit::CastShadow(14, 10, 51, 16, {kit::kMediumShade, 1});

  // The key bar; lx-27 deletes this line before its help. It leaves the
  // cursor on a cell in the normal attribute: the next program takes its
  // normal video from the cell under the cursor.
  kit::KeyBar(24, "  F1 F2 F10 ", " Elija una opción ");
}

}  // namespace lx27
