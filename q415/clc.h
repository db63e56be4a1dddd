// 415clc: the Q-415 N/A matrix calculator. For one channel it works out the
// 10-bit N and 6-bit A counters of the receive and the transmit synthesizer
// and shows them as the points of the programming matrix to connect.
#pragma once

#include "q415/calc/band.h"
#include "q415/calc/matrix.h"

namespace q415 {

// Everything one run of 415clc holds.
struct CalcJob {
  double step = 0;  // 12.5 or 10.0 kHz; 0 when the step menu was left
  char mode = 0;    // 'S' simplex, 'D' duplex, 27 leave
  double simplex_khz = 0, rx_khz = 0, tx_khz = 0;
  MatrixColumn n_column{}, a_column{};
  char answer = 0;
};

// The boxes of the frequency prompts at column 5, lines 11 to 16 of the
// current window, with their low tone; they stay on screen.
void ShowRefusal(Refusal why);

// One pass of the matrix: pass 1 the receiver row (line 9), pass 2 the
// transmitter row (line 7), with the headings, box, legend and frequency.
void ShowMatrix(int pass, const MatrixColumn& n, const MatrixColumn& a, double khz);

void Clc415Program();

}  // namespace q415
