// diodos: the picture of the MT-318 programming board that calculo offers
// after its diode table. It draws the board and ends at once; calculo then
// waits for Esc.
#pragma once

namespace mt318 {

// Screen column of each diode position of a row: N8..N0, A5..A0, k.
struct DiodePosition {
  const char* label;
  int x;
};
extern const DiodePosition kDiodePositions[16];

void DiodosProgram();

}  // namespace mt318
