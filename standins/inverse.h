// inverse: "Cálculo de Frecuencia", the reverse of calculo. From the diodes
// of a board already programmed (or from its numbers N, A and k) it gives
// the transmit and receive frequencies the board sets.
#pragma once

#include <optional>
#include <string_view>

#include "mt318/calculo.h"

namespace standins {

// Frequencies a synthesizer setting gives, in kHz.
double TxFrequency(int n, int a, int k);
double RxFrequency(int n, int a, int k);

// The number a diode column stands for (entry 0 is a 1 bit).
int ColumnNumber(const mt318::DiodeColumn& column, int top_bit);

// A column typed as calculo shows it, most significant bit first: exactly
// `bits` characters of '1' (diode fitted, bit 0) or '0' (no diode, bit 1).
std::optional<int> ParseDiodes(std::string_view typed, int bits);

// What was read off the board for one side.
struct SideReading {
  int n = 0, a = 0, k = 0;
};

struct BoardReading {
  char mode = 'D';  // 'D' diodes, 'N' numbers, 27 leave
  SideReading tx, rx;
  char again_key = 0;
};

void InverseProgram();

}  // namespace standins
