/*
 * Checks which steps and frequencies are accepted, and which refusal is given when a frequency
 * breaks both rules.
 */
#include "lx27/calc/entry.h"

#include <gtest/gtest.h>

#include <limits>

namespace lx27 {
namespace {

// 0 and -5 must give 0 like other unlisted values, since callers rely on that to stop a step
// before dividing by it.
TEST(Lx27Steps, PositionInTheListOrNone) {
  const struct {
    double khz;
    int position;
  } cases[] = {{5, 1}, {6.25, 2}, {10, 3}, {12.5, 4}, {25, 0}, {7.5, 0}, {0, 0}, {-5, 0}};
  for (auto c : cases) EXPECT_EQ(StepPosition(c.khz), c.position) << c.khz;
}

TEST(Lx27Entry, RangeFirstThenTheExactMultiple) {
  // NaN compares false with both limits, so it is out of band and never reaches the step test.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double khz, step;
    Refusal expected;
  } cases[] = {
      {135000, 5, Refusal::kNone},
      {175000, 5, Refusal::kNone},
      {175000, 6.25, Refusal::kNone},
      {134999, 5, Refusal::kOutOfBand},  // off the raster too: the range is told first
      {175001, 5, Refusal::kOutOfBand},
      {nan, 5, Refusal::kOutOfBand},
      {150006.25, 6.25, Refusal::kNone},
      {150006.25, 12.5, Refusal::kOffStep},
      {150012.5, 12.5, Refusal::kNone},
      {150001, 5, Refusal::kOffStep},
      {150005, 10, Refusal::kOffStep},
      {150000.000001, 5, Refusal::kOffStep},  // no tolerance
  };
  for (auto c : cases) {
    EXPECT_EQ(CheckFrequency(c.khz, c.step), c.expected) << c.khz << " at " << c.step;
    // An off-step frequency still counts as in band.
    EXPECT_EQ(InBand(c.khz), c.expected != Refusal::kOutOfBand) << c.khz;
  }
}

}  // namespace
}  // namespace lx27
