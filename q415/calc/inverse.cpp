#include "q415/calc/inverse.h"

#include "q415/calc/matrix.h"

namespace q415 {

MatrixFrequency FrequencyOfCounters(int n, int a, double step) {
  MatrixFrequency f;
  if (!IsStep(step)) {
    f.refusal = InverseRefusal::kNotAStep;
  } else if (n < 0 || n >= 1 << kNBits) {
    f.refusal = InverseRefusal::kNOutOfRange;
  } else if (a < 0 || a >= 1 << kABits) {
    f.refusal = InverseRefusal::kAOutOfRange;
  }
  if (f.refusal != InverseRefusal::kNone) return f;
  // The weights the forward pass subtracts are step x 64 x 2^i and step x
  // 2^i; the set bits add up to this product, exactly, as every weight is a
  // whole number of half kHz.
  f.tx_khz = step * (kPrescaler * n + a);
  f.rx_khz = f.tx_khz + kReceiverOffsetKhz;
  f.twin_offset_khz = step == kStep10Khz ? 5 : 0;
  f.tx_in_band = CheckFrequency(f.tx_khz, step) == Refusal::kNone;
  f.rx_in_band = CheckFrequency(f.rx_khz, step) == Refusal::kNone;
  return f;
}

}  // namespace q415
