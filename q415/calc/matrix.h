// The N/A counters of the Q-415 synthesizers and the programming matrix
// they are set on. The synthesizer divides by 64 N + A steps (a prescaler of
// 64, a 10-bit N and a 6-bit A counter); the receiver's runs 21400 kHz below
// the receive frequency, the transmitter's on the channel itself. A matrix
// point is connected for each counter bit that is 0.
#pragma once

#include <array>

#include "q415/calc/band.h"
#include "radio/where.h"

namespace q415 {

constexpr double kReceiverOffsetKhz = 21400;
constexpr int kPrescaler = 64;
constexpr int kNBits = 10;
constexpr int kABits = 6;

// One entry per bit, index = bit number; 1 means the bit is 0 (connect the
// point), 0 means the bit is 1. N uses 0..9, A uses 0..5, the rest stay 0.
using MatrixColumn = std::array<int, 16>;

// Successive subtraction of the N weights (step x 64 x 2^i, i from 9 down)
// and then of the A weights (step x 2^i, i from 5 down) from x. Returns what
// is left below one step, which the counters drop.
double FillColumns(double x_khz, double step, MatrixColumn& n, MatrixColumn& a);

// One row of the matrix: the counters of one synthesizer.
struct MatrixRow {
  double synth_khz = 0;  // what the counters divide: the TX frequency, or the RX one less 21400
  int n = 0;             // 0..1023
  int a = 0;             // 0..63
  double rest_khz = 0;   // dropped below one step: 5 on odd multiples of 5 in 10.0 mode, else 0
  MatrixColumn n_column{}, a_column{};
};

MatrixRow ReceiveRow(double rx_khz, double step);
MatrixRow TransmitRow(double tx_khz, double step);

// A frequency as the matrix screen shows it: in MHz, to be written with four
// decimals.
double ShownMhz(double khz);

// Which entry of a channel was refused: kSimplex, kRx or kTx.
using radio::Where;

// Everything the matrix screen shows for one channel, or why it shows
// nothing.
struct ChannelMatrix {
  Refusal refusal = Refusal::kNone;  // kNone: the rows below are filled
  Where where = Where::kNone;
  double rx_khz = 0, tx_khz = 0;  // as entered; both the one frequency of a simplex channel
  double rx_mhz = 0, tx_mhz = 0;  // "FRx" and "FTx"
  MatrixRow rx, tx;               // the RX row (line 9) and the TX row (line 7)

  bool ok() const { return refusal == Refusal::kNone; }
};

// The entries are checked as the prompts check them (RX before TX), then
// both rows are computed. The step must be one IsStep accepts.
ChannelMatrix ComputeSimplex(double khz, double step);
ChannelMatrix ComputeDuplex(double rx_khz, double tx_khz, double step);

}  // namespace q415
