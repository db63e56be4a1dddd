// calculo: the MT-318 diode calculator. For one channel it works out N (9
// bits), A (6 bits) and the k diode of the transmit and the receive
// synthesizer, and shows them as the diodes to fit on the programming board.
#pragma once

#include <array>

namespace mt318 {

constexpr double kLowestKhz = 135000;
constexpr double kHighestKhz = 175000;
constexpr double kRasterKhz = 5;
constexpr double kNStepKhz = 400;
constexpr double kAStepKhz = 10;
constexpr double kReceiverOffsetKhz = 21400;

// One entry per bit, index = bit number; 1 means the bit is 0 (fit the
// diode), 0 means the bit is 1 (remove it). Indices above the top bit stay 0.
using DiodeColumn = std::array<int, 11>;

// Everything one run of calculo holds.
struct CalcJob {
  char mode = 'S';  // 'S' simplex, 'D' duplex, 27 leave
  double simplex_khz = 0, rx_khz = 0, tx_khz = 0;
  DiodeColumn nt{}, at{}, nr{}, ar{};
  int k_tx = 0, k_rx = 0;
  char board_key = 0, again_key = 0;
};

// N, A and k of one synthesizer for the frequency it has to reach.
struct SynthSetting {
  double n = 0, a = 0;
  int k = 0;
};

bool InBand(double khz);
bool OnRaster(double khz);
SynthSetting ComputeSynth(double synth_khz);
// Successive subtraction from 2^top_bit down: entry i is 1 where bit i of
// `number` is 0.
void FillDiodeColumn(double number, int top_bit, DiodeColumn& column);
// Both sides from the job's mode and frequencies; clears the columns and k
// flags first.
void ComputeDiodes(CalcJob& job);

// Draws the TX/RX table of lines 5 to 21 (without the legend box).
void DrawDiodeTable(const DiodeColumn& nt, const DiodeColumn& at, const DiodeColumn& nr,
                    const DiodeColumn& ar);
// The "0 - Sacar diodo / 1 - Colocar diodo" box at (45, 16).
void DrawLegendBox();

void CalculoProgram();

}  // namespace mt318
