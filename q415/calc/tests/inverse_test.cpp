#include "q415/calc/inverse.h"

#include <gtest/gtest.h>

#include "q415/calc/matrix.h"

namespace q415 {
namespace {

TEST(Q415Inverse, WorkedRowsBackToTheirChannel) {
  struct Case {
    int n, a;
    double step, tx, rx;
    bool tx_in_band, rx_in_band;
  } cases[] = {
      // 450000 simplex at 12.5: its TX row is 562/32, its RX row 535/48.
      {562, 32, 12.5, 450000, 471400, true, true},
      {535, 48, 12.5, 428600, 450000, true, true},
      {703, 8, 10.0, 450000, 471400, true, true},
      {669, 44, 10.0, 428600, 450000, true, true},
      {500, 0, 12.5, 400000, 421400, true, true},
      {0, 0, 12.5, 0, 21400, false, false},
      {1023, 63, 12.5, 819187.5, 840587.5, false, false},
      // The band's top on the RX row: 520000 - 21400.
      {779, 4, 10.0, 498600, 520000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.a << " at " << c.step);
    const MatrixFrequency f = FrequencyOfCounters(c.n, c.a, c.step);
    ASSERT_EQ(f.refusal, InverseRefusal::kNone);
    EXPECT_EQ(f.tx_khz, c.tx);
    EXPECT_EQ(f.rx_khz, c.rx);
    EXPECT_EQ(f.tx_in_band, c.tx_in_band);
    EXPECT_EQ(f.rx_in_band, c.rx_in_band);
    EXPECT_EQ(f.twin_offset_khz, c.step == 10.0 ? 5 : 0);
  }
}

TEST(Q415Inverse, RefusesWhatNoMatrixCanShow) {
  struct Case {
    int n, a;
    double step;
    InverseRefusal refusal;
  } cases[] = {
      {562, 32, 25, InverseRefusal::kNotAStep},      {562, 32, 0, InverseRefusal::kNotAStep},
      {1024, 0, 12.5, InverseRefusal::kNOutOfRange}, {-1, 0, 10, InverseRefusal::kNOutOfRange},
      {0, 64, 12.5, InverseRefusal::kAOutOfRange},   {0, -1, 10, InverseRefusal::kAOutOfRange},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrequencyOfCounters(c.n, c.a, c.step).refusal, c.refusal)
        << c.n << "/" << c.a << " at " << c.step;
}

// Every N and A at both steps: the frequencies the inverse gives are shown
// with exactly these counters again, on the TX row and on the RX row, and
// the twin 5 kHz up in 10.0 mode too; they are the lowest that are.
TEST(Q415Inverse, EveryRowComesBackThroughTheForwardArithmetic) {
  for (double step : {12.5, 10.0}) {
    for (int n = 0; n < 1024; ++n) {
      for (int a = 0; a < 64; ++a) {
        const MatrixFrequency f = FrequencyOfCounters(n, a, step);
        for (const MatrixRow& row : {TransmitRow(f.tx_khz, step), ReceiveRow(f.rx_khz, step),
                                     TransmitRow(f.tx_khz + f.twin_offset_khz, step),
                                     ReceiveRow(f.rx_khz + f.twin_offset_khz, step)}) {
          ASSERT_EQ(row.n, n) << f.tx_khz << " at " << step;
          ASSERT_EQ(row.a, a) << f.tx_khz << " at " << step;
        }
        // The raster frequency just below shows the counters one lower.
        if (n == 0 && a == 0) continue;
        const MatrixRow below = TransmitRow(f.tx_khz - (step == 10.0 ? 5 : 12.5), step);
        ASSERT_EQ(kPrescaler * below.n + below.a, kPrescaler * n + a - 1) << f.tx_khz;
      }
    }
  }
}

}  // namespace
}  // namespace q415
