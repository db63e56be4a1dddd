// One synthesizer of the MT-318: the divider numbers N and A and the k diode
// that make it reach a frequency, and the diode columns the programming board
// holds them in.
#pragma once

#include <array>

namespace mt318 {

constexpr double kNStepKhz = 400;  // one count of N
constexpr double kAStepKhz = 10;   // one count of A
// The receiver's synthesizer runs this far below the receive frequency.
constexpr double kReceiverOffsetKhz = 21400;

// The top bit of each number on the board: N has 9 bits, A has 6.
constexpr int kNTopBit = 8;
constexpr int kATopBit = 5;

// N, A and k as the computation works them out; N and A are reals there.
struct SynthSetting {
  double n = 0, a = 0;
  int k = 0;
};

// N is the whole number of 400 kHz steps, A the rest in 10 kHz steps. A
// frequency on an odd multiple of 5 kHz falls half an A step short: A goes up
// by the half step and k = 1 takes the 5 kHz back off. A rest of 395 kHz so
// gives A = 40, which is not carried into N.
SynthSetting ComputeSynth(double synth_khz);

// One entry per bit, index = bit number; 1 means the bit is 0 (fit the
// diode), 0 means the bit is 1 (remove it). Indices above the top bit stay 0.
using DiodeColumn = std::array<int, 11>;

// Successive subtraction from 2^top_bit down: entry i is 1 where bit i of
// `number` is 0. Entries above top_bit are left as they are.
void FillDiodeColumn(double number, int top_bit, DiodeColumn& column);
// The number a column stands for: the other way round.
int ColumnNumber(const DiodeColumn& column, int top_bit);

// One side of a result screen: N, A and k as whole numbers and the diodes
// of N and A.
struct SideResult {
  int n = 0, a = 0, k = 0;
  DiodeColumn n_column{}, a_column{};
};

// Everything of one synthesizer set to reach synth_khz: the frequency of an
// accepted channel (CheckFrequency) or that less the receiver offset.
SideResult ComputeSide(double synth_khz);

}  // namespace mt318
