/*
 * Checks the counter arithmetic from both sides. Worked channels and refused entries are compared
 * with fixed tables, through ComputeSimplex and ComputeDuplex. A sweep then takes ReceiveRow and
 * TransmitRow over the whole band and rebuilds each frequency from its counters. Points writes the
 * columns as text, so that whole rows can be compared at once.
 */
#include "q415/calc/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace q415 {
namespace {

// The columns of a row as the matrix shows them: N bits 9..0, then A 5..0.
std::string Points(const MatrixRow& row) {
  std::string out;
  // The index is the bit number, so counting down puts the highest bit first; a '1' is a connected
  // point, that is a counter bit of 0.
  for (int i = 9; i >= 0; --i) out += char('0' + row.n_column[i]);
  out += ' ';
  for (int i = 5; i >= 0; --i) out += char('0' + row.a_column[i]);
  return out;
}

struct ChannelCase {
  const char* what;
  double step, rx, tx;
  int rx_n, rx_a, tx_n, tx_a;
  const char* rx_points;  // empty: not checked
  const char* tx_points;
};

TEST(Q415Matrix, WorkedChannels) {
  const ChannelCase cases[] = {
      {"450000 at 12.5", 12.5, 450000, 450000, 535, 48, 562, 32, "0111101000 001111",
       "0111001101 011111"},
      {"450000 at 10.0", 10.0, 450000, 450000, 669, 44, 703, 8, "0101100010 010011",
       "0101000000 110111"},
      {"400000 at 12.5", 12.5, 400000, 400000, 473, 16, 500, 0, "", "1000001011 111111"},
      {"400000 at 10.0", 10.0, 400000, 400000, 591, 36, 625, 0, "", ""},
      {"520000 at 12.5", 12.5, 520000, 520000, 623, 16, 650, 0, "", ""},
      {"520000 at 10.0", 10.0, 520000, 520000, 779, 4, 812, 32, "", ""},
      {"450012.5 at 12.5", 12.5, 450012.5, 450012.5, 535, 49, 562, 33, "", ""},
      {"duplex 450000 / 460000 at 12.5", 12.5, 450000, 460000, 535, 48, 575, 0, "", ""},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Equal frequencies take the simplex path, so the table exercises both entry points.
    const ChannelMatrix m =
        c.rx == c.tx ? ComputeSimplex(c.rx, c.step) : ComputeDuplex(c.rx, c.tx, c.step);
    // A refused channel keeps its rows at zero, so the checks below would only add noise.
    ASSERT_EQ(m.refusal, Refusal::kNone);
    EXPECT_EQ(m.where, Where::kNone);
    EXPECT_EQ(m.rx.n, c.rx_n);
    EXPECT_EQ(m.rx.a, c.rx_a);
    EXPECT_EQ(m.tx.n, c.tx_n);
    EXPECT_EQ(m.tx.a, c.tx_a);
    EXPECT_EQ(m.rx.synth_khz, c.rx - 21400);
    EXPECT_EQ(m.tx.synth_khz, c.tx);
    EXPECT_EQ(m.rx.rest_khz, 0);
    EXPECT_EQ(m.tx.rest_khz, 0);
    EXPECT_EQ(m.rx_mhz, c.rx / 1000);
    EXPECT_EQ(m.tx_mhz, c.tx / 1000);
    if (*c.rx_points) {
      EXPECT_EQ(Points(m.rx), c.rx_points);
    }
    if (*c.tx_points) {
      EXPECT_EQ(Points(m.tx), c.tx_points);
    }
  }
}

// An odd multiple of 5 kHz in 10.0 mode is rounded down by the counters: the
// rows are those of 5 kHz lower, the shown frequencies stay as entered.
TEST(Q415Matrix, TheRestBelowOneStepIsDropped) {
  // 450005 / 10 is 45000.5: the counters hold 45000 = 64 x 703 + 8 on the TX row, and 5 kHz is
  // left over.
  const ChannelMatrix m = ComputeSimplex(450005, 10.0);
  ASSERT_EQ(m.refusal, Refusal::kNone);
  const ChannelMatrix lower = ComputeSimplex(450000, 10.0);
  EXPECT_EQ(Points(m.rx), Points(lower.rx));
  EXPECT_EQ(Points(m.tx), Points(lower.tx));
  EXPECT_EQ(m.rx.rest_khz, 5);
  EXPECT_EQ(m.tx.rest_khz, 5);
  EXPECT_EQ(m.rx_mhz, 450.005);
}

TEST(Q415Matrix, RefusedEntriesAndTheirPlace) {
  struct Case {
    const char* what;
    bool simplex;
    double rx, tx, step;
    Refusal refusal;
    Where where;
  } cases[] = {
      {"simplex below the band", true, 399995, 0, 10.0, Refusal::kOutOfBand, Where::kSimplex},
      {"simplex off 12.5", true, 450010, 0, 12.5, Refusal::kOffStep125, Where::kSimplex},
      {"simplex off 5", true, 450002.5, 0, 10.0, Refusal::kOffStep10, Where::kSimplex},
      {"zero is below the band", true, 0, 0, 12.5, Refusal::kOutOfBand, Where::kSimplex},
      {"RX above the band", false, 520005, 450000, 10.0, Refusal::kOutOfBand, Where::kRx},
      {"TX off the raster", false, 450000, 450010, 12.5, Refusal::kOffStep125, Where::kTx},
      {"RX is checked before TX", false, 450010, 600000, 12.5, Refusal::kOffStep125, Where::kRx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The simplex cases never pass on their tx value; the 0 there is only a filler.
    const ChannelMatrix m =
        c.simplex ? ComputeSimplex(c.rx, c.step) : ComputeDuplex(c.rx, c.tx, c.step);
    EXPECT_EQ(m.refusal, c.refusal);
    EXPECT_EQ(m.where, c.where);
  }
}

// Every frequency of the band at either step, on both synthesizers: the
// counters rebuild it as step x (64 N + A) plus the dropped rest, and the
// unused entries of the columns stay 0.
TEST(Q415Matrix, CountersRebuildEveryFrequencyOfTheBand) {
  for (double step : {12.5, 10.0}) {
    const double raster = step == 12.5 ? 12.5 : 5;
    // Both rasters are exact in binary, so the sum does not drift and the loop reaches 520000
    // itself: 9601 frequencies at 12.5, 24001 at 10.0.
    for (double f = kLowestKhz; f <= kHighestKhz; f += raster) {
      for (const MatrixRow& row : {ReceiveRow(f, step), TransmitRow(f, step)}) {
        // The offset of 21400 is a multiple of 10, so both rows of a frequency have the same rest:
        // 450005 and 428605 each leave 5.
        const double want_rest = step == 10.0 && std::fmod(row.synth_khz, 10) == 5 ? 5 : 0;
        ASSERT_EQ(row.rest_khz, want_rest) << row.synth_khz << " at " << step;
        // Exact equality holds because all the terms are whole numbers of half kHz.
        ASSERT_EQ(row.synth_khz - step * (kPrescaler * row.n + row.a), row.rest_khz);
        // The shift binds tighter than the mask, so this takes bit i of the counter and inverts
        // it.
        for (int i = 0; i < 10; ++i) ASSERT_EQ(row.n_column[i], 1 - (row.n >> i & 1));
        for (int i = 0; i < 6; ++i) ASSERT_EQ(row.a_column[i], 1 - (row.a >> i & 1));
        for (int i = 10; i < 16; ++i) ASSERT_EQ(row.n_column[i], 0);
        for (int i = 6; i < 16; ++i) ASSERT_EQ(row.a_column[i], 0);
      }
    }
  }
}

}  // namespace
}  // namespace q415
