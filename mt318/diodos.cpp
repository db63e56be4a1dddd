/*
 * Draws the programming board as two rows of sixteen diode positions, TX above RX, with a legend,
 * and returns without waiting for a key. DrawRow takes the labels and columns from kDiodePositions
 * and the extent of each bus line from kGroups, so changing a column there moves label, line and
 * symbol together.
 */
#include "mt318/diodos.h"

#include <string>

#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "mt318/screen.h"

namespace mt318 {

const DiodePosition kDiodePositions[16] = {
    {"N8", 10}, {"N7", 14}, {"N6", 18}, {"N5", 22}, {"N4", 26}, {"N3", 30}, {"N2", 34}, {"N1", 38},
    {"N0", 42}, {"A5", 48}, {"A4", 52}, {"A3", 56}, {"A2", 60}, {"A1", 64}, {"A0", 68}, {"k", 74},
};

namespace {

using kit::Repeat;

// The positions of one group (N, A or k) share a bus line above and below.
struct Group {
  int first, last;  // indices into kDiodePositions
};
// N is 0 to 8, A 9 to 14 and k 15; reordering the table means changing these.
constexpr Group kGroups[3] = {{0, 8}, {9, 14}, {15, 15}};

void DrawRow(int y, const char* side) {
  kit::GotoXY(5, y + 2);
  kit::HighVideo();
  kit::Write(side);
  for (const DiodePosition& p : kDiodePositions) {
    kit::WriteAt(p.x, y, p.label);
  }
  kit::NormVideo();
  for (const Group& g : kGroups) {
    // The line overhangs its group by one column each way: N spans 10 to 42, so it runs from 9 to
    // 43, 35 characters.
    const int x1 = kDiodePositions[g.first].x - 1;
    const int x2 = kDiodePositions[g.last].x + 1;
    kit::WriteAt(x1, y + 1, Repeat("─", x2 - x1 + 1));
    kit::WriteAt(x1, y + 3, Repeat("─", x2 - x1 + 1));
    for (int i = g.first; i <= g.last; ++i) {
      const int x = kDiodePositions[i].x;
      kit::WriteAt(x, y + 1, "┬");
      kit::WriteHighAt(x, y + 2, "▼");
      kit::WriteAt(x, y + 3, "┴");
    }
  }
}

}  // namespace

void DiodosProgram() {
  kit::CheckMarker("mt318.ini");
  kit::ClrScr();
  mt318::DrawBanner("  ZOLAN ... Two way radios ------- M T - 3 1 8 ------   Plaqueta Prog.  ");
  kit::DrawFrame(3, 5, 77, 21, kit::kDoubleFrame);
  kit::CastShadow(3, 5, 77, 21, {kit::kLightShade});
  kit::Write(kit::kLightShade);  // this shadow line runs one column further

  kit::WriteHighAt(11, 6, "PLAQUETA DE PROGRAMACION  -  vista del lado de los diodos");
  DrawRow(8, "TX");
  DrawRow(13, "RX");
  kit::WriteAt(6, 18, "▼ posición de diodo       1 = Colocar diodo       0 = Sacar diodo");
  kit::WriteAt(6, 19, "k : colocado cuando la frecuencia es múltiplo impar de 5 KHz");
  mt318::HelpLine(kit::PadTo("                          Presione <ESC> para continuar", 80));
  kit::GotoXY(80, 24);
}

}  // namespace mt318
