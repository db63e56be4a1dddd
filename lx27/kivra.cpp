#include "lx27/kivra.h"

#include <string>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace lx27 {

namespace {

constexpr int kInner = 46;  // columns inside the credits box

// One row of the emblem: a run of dark shade, then an optional text, both
// placed by the column inside the box (1-based).
struct EmblemRow {
  int shade_from;
  int shade_count;
  int text_from;
  const char* text;
};

const EmblemRow kEmblem[11] = {
    {9, 8, 0, nullptr},
    {8, 8, 26, "K  I  V  R  A"},
    {7, 8, 0, nullptr},
    {6, 8, 27, "─ Software ─"},
    {5, 14, 0, nullptr},
    {10, 8, 0, nullptr},
    {9, 7, 26, "Creado por:"},
    {8, 6, 0, nullptr},
    {7, 5, 26, "Ernesto R. Valdivia"},
    {6, 4, 0, nullptr},
    {5, 3, 26, "Tel.: (0?) ??? ????"},
};

void Bright() {
  kit::NormVideo();
  kit::HighVideo();
}

// Writes row `r` of the emblem inside the box at line y; the first six rows
// are all in high intensity, the others only in their shade.
void WriteEmblemRow(const EmblemRow& r, int y, bool all_high) {
  const int left = 15;  // the box's left border
  kit::GotoXY(left + 1, y);
  Bright();
  kit::WriteChars(' ', r.shade_from - 1);
  kit::WriteChars(178, r.shade_count);
  if (!all_high) kit::NormVideo();
  int col = r.shade_from + r.shade_count;
  if (r.text) {
    kit::WriteChars(' ', r.text_from - col);
    kit::Write(r.text);
    col = r.text_from + kit::Cells(r.text);
  }
  kit::WriteChars(' ', kInner + 1 - col);
  kit::NormVideo();
}

}  // namespace

void KivraProgram() {
  kit::CheckMarker("lx-27.ini");
  kit::NormVideo();
  kit::DrawFrame(15, 5, 16 + kInner, 19, kit::kDoubleFrame);
  for (int i = 0; i < 11; ++i) WriteEmblemRow(kEmblem[i], 7 + i, i < 6);
  kit::CastShadow(15, 5, 16 + kInner, 19, {kit::kLightShade, 2, "  "});

  kit::Tick(3000, 50);

  Bright();
  kit::DrawFrame(10, 18, 30, 22, kit::kDoubleFrame);
  kit::WriteAt(31, 18, " ");
  kit::WriteAt(11, 19, "  Compilado en :   ");
  kit::WriteAt(11, 21, "      C++ 20       ");
  kit::NormVideo();
  kit::CastShadow(10, 18, 30, 22, {kit::kLightShade});

  kit::WriteAt(39, 23, " Presione <SPACE> para continuar . . . ");
  while (kit::ReadKey() != ' ') {
  }
}

}  // namespace lx27
