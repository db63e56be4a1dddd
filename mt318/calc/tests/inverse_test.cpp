/*
 * Checks the way back from a board's settings to its frequencies, and the reading of typed numbers
 * and diodes. The forward computation serves as the reference: what ComputeSimplex and
 * FillDiodeColumn produce must come back unchanged through ComputeBoard and ParseDiodes.
 */
#include "mt318/calc/inverse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mt318/calc/band.h"
#include "mt318/calc/channel.h"

namespace mt318 {
namespace {

TEST(Mt318CalcInverse, FrequenciesOfABoard) {
  EXPECT_EQ(TxFrequency(362, 21, 1), 145005);
  // 123600 + 10 - 5 is 123605, and the offset of 21400 brings it to 145005.
  EXPECT_EQ(RxFrequency(309, 1, 1), 145005);
  EXPECT_EQ(TxFrequency(375, 0, 0), 150000);
  EXPECT_EQ(RxFrequency(100, 0, 0), 61400);

  // The receiver is set to 61400 kHz, far below the band: the result still carries the frequency
  // and the columns, with only the flag false.
  const BoardResult r = ComputeBoard({362, 21, 1}, {100, 0, 0});
  EXPECT_EQ(r.tx_khz, 145005);
  EXPECT_EQ(r.rx_khz, 61400);
  EXPECT_TRUE(r.tx_in_band);
  EXPECT_FALSE(r.rx_in_band);
  EXPECT_EQ(r.tx.n_column, (DiodeColumn{1, 0, 1, 0, 1, 0, 0, 1, 0}));  // 362, bit 0 first
  EXPECT_EQ(r.rx.a_column, (DiodeColumn{1, 1, 1, 1, 1, 1}));
  // N ends at bit 8, so entry 9 keeps its initial 0.
  EXPECT_EQ(r.rx.n_column[9], 0);
}

// calculo's numbers of every channel of the band, put on a board, give the
// channel back on both sides.
TEST(Mt318CalcInverse, EveryChannelOfTheBandComesBack) {
  // Includes channels such as 155395, whose receiver has A = 40: 133600 + 400 - 5 + 21400 gives it
  // back without a carry into N.
  for (int khz = 135000; khz <= 175000; khz += 5) {
    const ChannelResult c = ComputeSimplex(khz);
    const BoardResult b = ComputeBoard({c.tx.n, c.tx.a, c.tx.k}, {c.rx.n, c.rx.a, c.rx.k});
    ASSERT_EQ(b.tx_khz, khz);
    ASSERT_EQ(b.rx_khz, khz);
    ASSERT_TRUE(b.tx_in_band && b.rx_in_band);
    ASSERT_EQ(b.tx.n_column, c.tx.n_column);
    ASSERT_EQ(b.rx.a_column, c.rx.a_column);
  }
}

// Tries both ends of each range, the values just outside and some fractions. Zero is refused for N
// but taken for A and k.
TEST(Mt318CalcInverse, NumbersTyped) {
  struct Case {
    Field field;
    double typed;
    std::optional<int> expected;
  } cases[] = {
      {Field::kN, 1, 1},
      {Field::kN, 511, 511},
      {Field::kN, 0, std::nullopt},
      {Field::kN, 512, std::nullopt},
      {Field::kN, -3, std::nullopt},
      {Field::kN, 362.5, std::nullopt},
      {Field::kA, 0, 0},
      {Field::kA, 63, 63},
      {Field::kA, 64, std::nullopt},
      {Field::kA, 12.5, std::nullopt},
      {Field::kK, 0, 0},
      {Field::kK, 1, 1},
      {Field::kK, 2, std::nullopt},
      {Field::kK, 0.5, std::nullopt},
      {Field::kK, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FieldFromNumber(c.field, c.typed), c.expected);
  }
}

// Besides good columns, tries one diode too few and one too many, a blank inside a column of the
// right length, and digits other than 0 and 1.
TEST(Mt318CalcInverse, DiodesTyped) {
  struct Case {
    const char* typed;
    int bits;
    std::optional<int> expected;
  } cases[] = {
      {"010010101", 9, 362},       {"111111111", 9, 0},  // every diode fitted: N = 0
      {"000000000", 9, 511},       {"111111", 6, 0},
      {"000000", 6, 63},           {"101010", 6, 21},
      {"11111", 6, std::nullopt},  {"1111110", 6, std::nullopt},
      {"11 111", 6, std::nullopt}, {"012345678", 9, std::nullopt},
      {"", 6, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ParseDiodes(c.typed, c.bits), c.expected);
  }
}

TEST(Mt318CalcInverse, DiodesTypedAreTheColumnsShown) {
  // Starts at 0, which diodes can give though FieldFromNumber refuses it for N.
  for (int n = 0; n <= 511; ++n) {
    DiodeColumn column{};
    FillDiodeColumn(n, kNTopBit, column);
    std::string shown;
    // Top bit first, the order ParseDiodes reads; the column itself is indexed from bit 0.
    for (int i = kNTopBit; i >= 0; --i) shown += static_cast<char>('0' + column[i]);
    ASSERT_EQ(ParseDiodes(shown, kNTopBit + 1), n) << shown;
    ASSERT_EQ(ColumnNumber(column, kNTopBit), n);
  }
}

}  // namespace
}  // namespace mt318
