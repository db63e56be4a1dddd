// 415clc: the Q-415 N/A matrix calculator. For one channel it works out the
// 10-bit N and 6-bit A counters of the receive and the transmit synthesizer
// and shows them as the points of the programming matrix to connect.
#pragma once

#include <array>

namespace q415 {

constexpr double kLowestKhz = 400000;
constexpr double kHighestKhz = 520000;
constexpr double kReceiverOffsetKhz = 21400;
constexpr int kPrescaler = 64;

// One entry per bit, index = bit number; 1 means the bit is 0 (connect the
// point), 0 means the bit is 1. N uses 0..9, A uses 0..5.
using MatrixColumn = std::array<int, 16>;

// Everything one run of 415clc holds.
struct CalcJob {
  double step = 0;  // 12.5 or 10.0 kHz; 0 when the step menu was left
  char mode = 0;    // 'S' simplex, 'D' duplex, 27 leave
  double simplex_khz = 0, rx_khz = 0, tx_khz = 0;
  MatrixColumn n_column{}, a_column{};
  char answer = 0;
};

// Why an entry is refused; the message box to show for it.
enum class Rejection { kNone, kOutOfRange, kOffRaster10, kOffRaster125 };

// Range first, then the raster of the step: 5 kHz in 10.0 mode, 12.5 kHz in
// 12.5 mode.
Rejection CheckEntry(double khz, double step);

// Successive subtraction of the N weights (step x 64 x 2^i) and then of the A
// weights (step x 2^i) from x; what is left below one step is dropped.
void FillColumns(double x_khz, double step, MatrixColumn& n, MatrixColumn& a);

// The boxes of the frequency prompts at column 5, lines 11 to 16 of the
// current window, with their low tone; they stay on screen.
void ShowRejection(Rejection why);

// One pass of the matrix: pass 1 the receiver row (line 9), pass 2 the
// transmitter row (line 7), with the headings, box, legend and frequency.
void ShowMatrix(int pass, const MatrixColumn& n, const MatrixColumn& a, double khz);

void Clc415Program();

}  // namespace q415
