// inverse: "Cálculo de Frecuencia", the reverse of calculo. From the diodes
// of a board already programmed (or from its numbers N, A and k) it gives
// the transmit and receive frequencies the board sets.
#pragma once

#include "mt318/calc/inverse.h"

namespace mt318 {

// What was read off the board for one side.
using SideReading = mt318::BoardSide;

struct BoardReading {
  char mode = 'D';  // 'D' diodes, 'N' numbers, 27 leave
  SideReading tx, rx;
  char again_key = 0;
};

void InverseProgram();

}  // namespace mt318
