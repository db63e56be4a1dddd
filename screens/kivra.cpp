#include "screens/kivra.h"

#include <string>

#include "kit/console.h"
#include "kit/marker.h"
#include "kit/text.h"
#include "kit/tones.h"

namespace screens {

using namespace kit;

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
  NormVideo();
  HighVideo();
}

// Writes row `r` of the emblem inside the box at line y; the first six rows
// are all in high intensity, the others only in their shade.
void WriteEmblemRow(const EmblemRow& r, int y, bool all_high) {
  const int left = 15;  // the box's left border
  GotoXY(left + 1, y);
  Bright();
  WriteChars(' ', r.shade_from - 1);
  WriteChars(178, r.shade_count);
  if (!all_high) NormVideo();
  int col = r.shade_from + r.shade_count;
  if (r.text) {
    WriteChars(' ', r.text_from - col);
    Write(r.text);
    col = r.text_from + kit::Cells(r.text);
  }
  WriteChars(' ', kInner + 1 - col);
  NormVideo();
}

void FramedLine(int y) {
  GotoXY(15, y);
  Write("║");
  WriteChars(' ', kInner);
  Write("║░");
}

}  // namespace

void KivraProgram() {
  CheckMarker("lx-27.ini");
  NormVideo();
  GotoXY(15, 5);
  Write("╔");
  for (int i = 0; i < kInner; ++i) Write("═");
  Write("╗");
  FramedLine(6);
  for (int i = 0; i < 11; ++i) {
    const int y = 7 + i;
    GotoXY(15, y);
    Write("║");
    WriteEmblemRow(kEmblem[i], y, i < 6);
    Write("║░");
  }
  FramedLine(18);
  GotoXY(15, 19);
  Write("╚");
  for (int i = 0; i < kInner; ++i) Write("═");
  Write("╝░");
  GotoXY(15, 20);
  Write("  ");
  WriteChars(176, 47);

  kit::Tick(3000, 50);

  Bright();
  GotoXY(10, 18);
  Write("╔═══════════════════╗ ");
  const char* tool_lines[3] = {"║  Compilado en :   ║", "║                   ║",
                               "║      C++ 20       ║"};
  for (int i = 0; i < 3; ++i) {
    Bright();
    GotoXY(10, 19 + i);
    Write(tool_lines[i]);
    NormVideo();
    Write("░");
  }
  Bright();
  GotoXY(10, 22);
  Write("╚═══════════════════╝");
  NormVideo();
  Write("░");
  GotoXY(12, 23);
  WriteChars(176, 20);

  GotoXY(39, 23);
  Write(" Presione <SPACE> para continuar . . . ");
  while (ReadKey() != ' ') {
  }
}

}  // namespace screens
