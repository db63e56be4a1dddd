#include "mt318/calc/channel.h"

#include <gtest/gtest.h>

#include <string>

namespace mt318 {
namespace {

// A column as the result screen lists it, top bit first.
std::string Shown(const DiodeColumn& column, int top_bit) {
  std::string out;
  for (int i = top_bit; i >= 0; --i) out += static_cast<char>('0' + column[i]);
  return out;
}

TEST(Mt318CalcChannel, WorkedExamples) {
  struct Case {
    double rx, tx;  // tx 0: simplex on rx
    int nt, at, k_tx, nr, ar, k_rx;
    const char *nt_diodes, *at_diodes, *nr_diodes, *ar_diodes;
  } cases[] = {
      {145005, 0, 362, 21, 1, 309, 1, 1, "010010101", "101010", "011001010", "111110"},
      {150000, 0, 375, 0, 0, 321, 20, 0, "010001000", "111111", "010111110", "101011"},
      // The receiver's rest of 395 kHz: A = 40, not carried into N.
      {155395, 0, 388, 20, 1, 334, 40, 1, "001111011", "101011", "010110001", "010111"},
      {146000, 150005, 375, 1, 1, 311, 20, 0, "010001000", "111110", "011001000", "101011"},
      {135000, 0, 337, 20, 0, 284, 0, 0, "010101110", "101011", "011100011", "111111"},
      {175000, 0, 437, 20, 0, 384, 0, 0, "001001010", "101011", "001111111", "111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rx) + "/" + std::to_string(c.tx));
    const ChannelResult r = c.tx == 0 ? ComputeSimplex(c.rx) : ComputeDuplex(c.rx, c.tx);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rx_khz, c.rx);
    EXPECT_EQ(r.tx_khz, c.tx == 0 ? c.rx : c.tx);
    EXPECT_EQ(r.tx.n, c.nt);
    EXPECT_EQ(r.tx.a, c.at);
    EXPECT_EQ(r.tx.k, c.k_tx);
    EXPECT_EQ(r.rx.n, c.nr);
    EXPECT_EQ(r.rx.a, c.ar);
    EXPECT_EQ(r.rx.k, c.k_rx);
    EXPECT_EQ(Shown(r.tx.n_column, kNTopBit), c.nt_diodes);
    EXPECT_EQ(Shown(r.tx.a_column, kATopBit), c.at_diodes);
    EXPECT_EQ(Shown(r.rx.n_column, kNTopBit), c.nr_diodes);
    EXPECT_EQ(Shown(r.rx.a_column, kATopBit), c.ar_diodes);
  }
}

TEST(Mt318CalcChannel, RefusalsSayWhichFrequency) {
  struct Case {
    double rx, tx;  // tx 0: simplex on rx
    Refusal why;
    Where where;
  } cases[] = {
      {134995, 0, Refusal::kOutOfBand, Where::kSimplex},
      {145002.5, 0, Refusal::kOffStep, Where::kSimplex},
      {175005, 150000, Refusal::kOutOfBand, Where::kRx},
      {146000, 175005, Refusal::kOutOfBand, Where::kTx},
      {146000, 150004, Refusal::kOffStep, Where::kTx},
      // Both wrong: RX is asked first, so its fault is the one told.
      {146001, 100000, Refusal::kOffStep, Where::kRx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rx) + "/" + std::to_string(c.tx));
    const ChannelResult r = c.tx == 0 ? ComputeSimplex(c.rx) : ComputeDuplex(c.rx, c.tx);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.refusal, c.why);
    EXPECT_EQ(r.where, c.where);
    EXPECT_EQ(r.tx.n, 0);
    EXPECT_EQ(r.rx.n, 0);
  }
}

// Over the whole band: every entry of a column is a diode to fit or not, the
// columns hold the numbers, the numbers give the frequency back, A stays
// within 0..40, and a duplex channel on one frequency is the simplex one.
TEST(Mt318CalcChannel, EveryChannelOfTheBand) {
  for (int khz = 135000; khz <= 175000; khz += 5) {
    const ChannelResult r = ComputeSimplex(khz);
    ASSERT_TRUE(r.ok()) << khz;
    for (const SideResult* side : {&r.tx, &r.rx}) {
      for (int entry : side->n_column) ASSERT_TRUE(entry == 0 || entry == 1) << khz;
      for (int entry : side->a_column) ASSERT_TRUE(entry == 0 || entry == 1) << khz;
      ASSERT_EQ(ColumnNumber(side->n_column, kNTopBit), side->n) << khz;
      ASSERT_EQ(ColumnNumber(side->a_column, kATopBit), side->a) << khz;
      ASSERT_GE(side->a, 0) << khz;
      ASSERT_LE(side->a, 40) << khz;
      ASSERT_EQ(side->k, khz % 10 == 5 ? 1 : 0) << khz;
      for (int i = kATopBit + 1; i < 11; ++i) ASSERT_EQ(side->a_column[i], 0) << khz;
    }
    ASSERT_EQ(kNStepKhz * r.tx.n + kAStepKhz * r.tx.a - kStepKhz * r.tx.k, khz);
    ASSERT_EQ(kNStepKhz * r.rx.n + kAStepKhz * r.rx.a - kStepKhz * r.rx.k,
              khz - kReceiverOffsetKhz);
    const ChannelResult d = ComputeDuplex(khz, khz);
    ASSERT_EQ(d.tx.n_column, r.tx.n_column);
    ASSERT_EQ(d.rx.a_column, r.rx.a_column);
  }
}

TEST(Mt318CalcSynth, ColumnsAboveTheTopBitAreLeftAlone) {
  DiodeColumn column;
  column.fill(7);
  FillDiodeColumn(21, kATopBit, column);
  EXPECT_EQ(column, (DiodeColumn{0, 1, 0, 1, 0, 1, 7, 7, 7, 7, 7}));
}

}  // namespace
}  // namespace mt318
