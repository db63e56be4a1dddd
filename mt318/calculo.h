// calculo: the MT-318 diode calculator. For one channel it works out N (9
// bits), A (6 bits) and the k diode of the transmit and the receive
// synthesizer, and shows them as the diodes to fit on the programming board.
#pragma once

#include "mt318/calc/synth.h"

namespace mt318 {

// Everything one run of calculo holds.
struct CalcJob {
  char mode = 'S';  // 'S' simplex, 'D' duplex, 27 leave
  double simplex_khz = 0, rx_khz = 0, tx_khz = 0;
  DiodeColumn nt{}, at{}, nr{}, ar{};
  int k_tx = 0, k_rx = 0;
  char board_key = 0, again_key = 0;
};

// Both sides from the job's mode and the frequencies its prompts accepted;
// every entry of the four columns and both k flags are set anew.
void ComputeDiodes(CalcJob& job);

void CalculoProgram();

}  // namespace mt318
