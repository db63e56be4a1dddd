// The synthesizer words of a KARVON channel. Each channel has two: one for the
// receive synthesizer (the receive frequency moved by the receiver offset) and
// one for the transmit synthesizer (the transmit frequency as it is). A word is
// eight nibbles, position 0 the least significant: the prescaler counts P and
// A of N = synthesizer frequency / step, laid out as the family's synthesizer
// chip reads them, and the step's reference code in positions 5 to 7.
#pragma once

#include <array>

#include "karvon/calc/checks.h"
#include "karvon/calc/model.h"

namespace karvon {

// Positions 0 to 7 of a synthesizer word, each 0 to 15.
using SynthWord = std::array<int, 8>;

// N = modulus x P + A.
struct Dividers {
  long long n;
  int p;
  int a;
};

// The frequency the receive synthesizer runs at for a receive frequency.
double ReceiveSynthKhz(const ModelNumbers& n, double rx_khz);

// N, P and A of a synthesizer frequency that is a whole multiple of the step.
Dividers DividersOf(Family f, double step_khz, double synth_khz);

// The word of P, A and a reference code. UHF: bits 2-11 P, 12-19 A; VHF: bits
// 0-7 A, 8-19 P; both: bits 20-31 the code. Every position stays within 0 to 15
// for the frequencies the models' bands accept.
SynthWord WordOf(Family f, const Dividers& d, int reference_code);

// The whole word for a synthesizer frequency at a step. A step the family has
// no code for carries code 0.
SynthWord SynthesizerWord(const ModelNumbers& n, double step_khz, double synth_khz);

// One channel as typed: a simplex channel has its operating frequency in both.
struct Channel {
  double rx_khz;
  double tx_khz;
};

constexpr Channel Simplex(double khz) {
  return {khz, khz};
}

struct Synthesizer {
  double khz;  // the frequency it runs at
  Dividers dividers;
  SynthWord word;
};

// Everything the data table shows of one channel, or why it was refused.
struct ChannelWords {
  Refusal refusal = Refusal::kNone;
  Where where = Where::kNone;  // the refused entry
  Synthesizer receive{};
  Synthesizer transmit{};

  constexpr bool ok() const { return refusal == Refusal::kNone; }
};

// The checks of the step, the receive and then the transmit frequency, in the
// order the generator asks for them; then both words.
ChannelWords ComputeChannel(const ModelNumbers& n, double step_khz, Channel ch);

}  // namespace karvon
