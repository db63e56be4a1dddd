#include "screens/kivra.h"

#include <string>

#include "kit/console.h"
#include "kit/marker.h"
#include "kit/text.h"
#include "kit/tones.h"

namespace screens {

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

void FramedLine(int y) {
  kit::GotoXY(15, y);
  kit::Write("║");
  kit::WriteChars(' ', kInner);
  kit::Write("║░");
}

}  // namespace

void KivraProgram() {
  kit::CheckMarker("lx-27.ini");
  kit::NormVideo();
  kit::GotoXY(15, 5);
  kit::Write("╔");
  for (int i = 0; i < kInner; ++i) kit::Write("═");
  kit::Write("╗");
  FramedLine(6);
  for (int i = 0; i < 11; ++i) {
    const int y = 7 + i;
    kit::GotoXY(15, y);
    kit::Write("║");
    WriteEmblemRow(kEmblem[i], y, i < 6);
    kit::Write("║░");
  }
  FramedLine(18);
  kit::GotoXY(15, 19);
  kit::Write("╚");
  for (int i = 0; i < kInner; ++i) kit::Write("═");
  kit::Write("╝░");
  kit::GotoXY(15, 20);
  kit::Write("  ");
  kit::WriteChars(176, 47);

  kit::Tick(3000, 50);

  Bright();
  kit::GotoXY(10, 18);
  kit::Write("╔═══════════════════╗ ");
  const char* tool_lines[3] = {"║  Compilado en :   ║", "║                   ║",
                               "║      C++ 20       ║"};
  for (int i = 0; i < 3; ++i) {
    Bright();
    kit::GotoXY(10, 19 + i);
    kit::Write(tool_lines[i]);
    kit::NormVideo();
    kit::Write("░");
  }
  Bright();
  kit::GotoXY(10, 22);
  kit::Write("╚═══════════════════╝");
  kit::NormVideo();
  kit::Write("░");
  kit::GotoXY(12, 23);
  kit::WriteChars(176, 20);

  kit::GotoXY(39, 23);
  kit::Write(" Presione <SPACE> para continuar . . . ");
  while (kit::ReadKey() != ' ') {
  }
}

}  // namespace screens
