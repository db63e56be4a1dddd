/*
 * Checks the divider arithmetic without the band table: rounding, steps above an offset, and the
 * split onto pins. Offsets are passed in as plain numbers. Side() puts one side into a single
 * string, so one comparison covers N, remainder and both pins.
 */
#include "lx27/calc/divider.h"

#include <gtest/gtest.h>

#include <string>

namespace lx27 {
namespace {

// -1.6 gives -1, where true rounding would give -2; 1499.51 is just past the half and goes up.
TEST(Lx27Divider, NearestWithTheHalfGoingDownAndTruncationBelowZero) {
  const struct {
    double q;
    int n;
  } cases[] = {{2999, 2999}, {1199.6, 1200}, {1499.5, 1499}, {1499.51, 1500}, {0.5, 0},
               {0.51, 1},    {-0.8, 0},      {-1, -1},       {-1.6, -1},      {-2.5, -2}};
  for (auto c : cases) EXPECT_EQ(DividerNumber(c.q), c.n) << c.q;
}

// Last row: (150012.5 - 148000) / 12.5 = 2012.5 / 12.5 = 161.
TEST(Lx27Divider, StepsAboveTheBandOffset) {
  const struct {
    double khz, offset, step;
    int n;
  } cases[] = {
      {150000, 135005, 5, 2999},    {150005, 135005, 5, 3000},     {135005, 135005, 5, 0},
      {140000, 140005, 5, -1},      {135000, 135005, 6.25, 0},  // q = -0.8
      {150000, 135005, 10, 1499},                               // q = 1499.5, the half goes down
      {150000, 135005, 12.5, 1200}, {150012.5, 148000, 12.5, 161},
  };
  for (auto c : cases) {
    EXPECT_EQ(ChannelDivider(c.khz, c.offset, c.step), c.n)
        << c.khz << " " << c.offset << " " << c.step;
  }
}

// The pins are characters already, so they are appended as they are: N 1999 reads "1999=999 p15=1
// p16=0".
std::string Side(const DividerSide& s) {
  return std::to_string(s.n) + "=" + std::to_string(s.remainder) + " p15=" + s.pin15 +
         " p16=" + s.pin16;
}

// The rows stand on both sides of each thousand, where a pin changes and the remainder jumps
// between 999 and 0.
TEST(Lx27Divider, ThousandsOntoThePinsWhenBothNumbersFit) {
  const struct {
    int16_t n_tx, n_rx;
    const char* tx;
    const char* rx;
  } cases[] = {
      {2999, 2999, "2999=999 p15=0 p16=1", "2999=999 p15=0 p16=1"},
      {2000, 1999, "2000=0 p15=0 p16=1", "1999=999 p15=1 p16=0"},
      {1000, 999, "1000=0 p15=1 p16=0", "999=999 p15=0 p16=0"},
      {0, 7, "0=0 p15=0 p16=0", "7=7 p15=0 p16=0"},
  };
  for (auto c : cases) {
    DividerPair p = SplitOntoPins(c.n_tx, c.n_rx);
    EXPECT_FALSE(p.cannot_program);
    EXPECT_EQ(Side(p.tx), c.tx);
    EXPECT_EQ(Side(p.rx), c.rx);
    EXPECT_EQ(p.tx.fault, DividerFault::kNone);
    EXPECT_EQ(p.rx.fault, DividerFault::kNone);
  }
}

// In the first two rows one number would fit alone, 2999 and 1500, and still keeps remainder 0 and
// low pins because the other side fails.
TEST(Lx27Divider, EitherNumberOutOfTheDividerLeavesBothUnsplit) {
  const struct {
    int16_t n_tx, n_rx;
    DividerFault tx, rx;
  } cases[] = {
      {3000, 2999, DividerFault::kAbove2999, DividerFault::kNone},
      {1500, -1, DividerFault::kNone, DividerFault::kNegative},
      {-5001, 8000, DividerFault::kNegative, DividerFault::kAbove2999},
  };
  for (auto c : cases) {
    DividerPair p = SplitOntoPins(c.n_tx, c.n_rx);
    EXPECT_TRUE(p.cannot_program) << c.n_tx << " " << c.n_rx;
    EXPECT_EQ(p.tx.fault, c.tx) << c.n_tx;
    EXPECT_EQ(p.rx.fault, c.rx) << c.n_rx;
    // N is kept as computed; nothing lands on the pins or in the matrix.
    EXPECT_EQ(Side(p.tx), std::to_string(c.n_tx) + "=0 p15=0 p16=0");
    EXPECT_EQ(Side(p.rx), std::to_string(c.n_rx) + "=0 p15=0 p16=0");
  }
}

}  // namespace
}  // namespace lx27
