// From a matrix row back to its channel: which frequency a given N and A
// stand for at one step. The counters divide step x (64 N + A), which is the
// transmit frequency on the TX row and the receive frequency less 21400 kHz
// on the RX row.
#pragma once

#include "q415/calc/band.h"

namespace q415 {

enum class InverseRefusal { kNone, kNotAStep, kNOutOfRange, kAOutOfRange };

struct MatrixFrequency {
  InverseRefusal refusal = InverseRefusal::kNone;  // kNone: the rest is filled
  double tx_khz = 0;  // the channel whose TX row shows N and A: step x (64 N + A)
  double rx_khz = 0;  // the channel whose RX row shows them: tx_khz + 21400
  // 5 in 10.0 mode, where the counters drop a rest of 5 kHz, so tx_khz + 5
  // and rx_khz + 5 show the same row too; 0 in 12.5 mode.
  double twin_offset_khz = 0;
  bool tx_in_band = false;  // tx_khz passes CheckFrequency at this step
  bool rx_in_band = false;  // rx_khz passes CheckFrequency at this step

  bool ok() const { return refusal == InverseRefusal::kNone; }
};

// n in 0..1023, a in 0..63; the step is 12.5 or 10.0.
MatrixFrequency FrequencyOfCounters(int n, int a, double step);

}  // namespace q415
