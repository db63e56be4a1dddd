/*
 * Turns a channel's receive and transmit frequencies into its two synthesizer words.
 * `ComputeChannel` checks the step, then RX, then TX, and returns at the first refusal with both
 * words still zeroed. Past the checks, each frequency is split into N, P and A and packed into
 * nibbles along with the step's code. The splitting and packing helpers check nothing themselves,
 * so a direct caller must pass a nonzero step and an in-band multiple of it.
 */
#include "karvon/calc/synth.h"

#include <cmath>

namespace karvon {

double ReceiveSynthKhz(const ModelNumbers& n, double rx_khz) {
  return n.sense == OffsetSense::kBelow ? rx_khz - n.receiver_offset_khz
                                        : rx_khz + n.receiver_offset_khz;
}

Dividers DividersOf(Family f, double step_khz, double synth_khz) {
  // Accepted frequencies and the offsets are whole multiples of the step, so
  // the quotient is whole; rounding keeps it so whatever the last bit of the
  // division does.
  const long long n = std::llround(synth_khz / step_khz);
  // At 12.5 kHz a UHF synthesizer at 405000 kHz has N = 32400, so P = 405 and A = 0.
  const long long modulus = DividerModulus(f);
  return {n, static_cast<int>(n / modulus), static_cast<int>(n % modulus)};
}

SynthWord WordOf(Family f, const Dividers& d, int reference_code) {
  const int p = d.p;
  const int a = d.a;
  const int r = reference_code;
  // UHF starts P at bit 2, so position 0 holds only P's low two bits, times 4: P = 405 gives 4, 5,
  // 6. VHF puts A first: A = 25 and P = 642 give 9, 1, 2, 8, 2.
  if (f == Family::kUhf)
    return {4 * (p % 4), (p / 4) % 16, p / 64,        a % 16,
            a / 16,      r & 15,       (r >> 4) & 15, (r >> 8) & 15};
  return {a % 16, a / 16, p % 16, (p / 16) % 16, p / 256, r & 15, (r >> 4) & 15, (r >> 8) & 15};
}

SynthWord SynthesizerWord(const ModelNumbers& n, double step_khz, double synth_khz) {
  return WordOf(n.family, DividersOf(n.family, step_khz, synth_khz),
                ReferenceCodeOf(n.family, step_khz).value_or(0));
}

namespace {

Synthesizer SynthesizerAt(const ModelNumbers& n, double step_khz, int reference_code,
                          double synth_khz) {
  const Dividers d = DividersOf(n.family, step_khz, synth_khz);
  return {synth_khz, d, WordOf(n.family, d, reference_code)};
}

}  // namespace

ChannelWords ComputeChannel(const ModelNumbers& n, double step_khz, Channel ch) {
  ChannelWords out;
  if (Refusal r = CheckStep(n, step_khz); r != Refusal::kNone) {
    out.refusal = r;
    out.where = Where::kStep;
    return out;
  }
  if (Refusal r = CheckFrequency(n, step_khz, ch.rx_khz); r != Refusal::kNone) {
    out.refusal = r;
    out.where = Where::kRx;
    return out;
  }
  if (Refusal r = CheckFrequency(n, step_khz, ch.tx_khz); r != Refusal::kNone) {
    out.refusal = r;
    out.where = Where::kTx;
    return out;
  }
  const int code = ReferenceCodeOf(n.family, step_khz).value_or(0);
  out.receive = SynthesizerAt(n, step_khz, code, ReceiveSynthKhz(n, ch.rx_khz));
  out.transmit = SynthesizerAt(n, step_khz, code, ch.tx_khz);
  return out;
}

}  // namespace karvon
