/*
 * Checks which frequencies are taken as channels, the reason given for the others, and the
 * conversion to MHz.
 */
#include "mt318/calc/band.h"

#include <gtest/gtest.h>

namespace mt318 {
namespace {

TEST(Mt318CalcBand, RangeFirstThenRaster) {
  struct Case {
    double khz;
    Refusal expected;
  } cases[] = {
      {135000, Refusal::kNone},           {175000, Refusal::kNone},
      {145005, Refusal::kNone},           {134995, Refusal::kOutOfBand},
      {175005, Refusal::kOutOfBand},      {-145005, Refusal::kOutOfBand},
      {0, Refusal::kOutOfBand},           {1e9, Refusal::kOutOfBand},
      {134999, Refusal::kOutOfBand},  // off the raster too: range is told first
      {145002.5, Refusal::kOffStep},      {145004, Refusal::kOffStep},
      {145005.000001, Refusal::kOffStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.khz);
    EXPECT_EQ(CheckFrequency(c.khz), c.expected);
    // InBand ignores the raster: 145004 is refused, yet it is in band.
    EXPECT_EQ(InBand(c.khz), c.expected != Refusal::kOutOfBand);
  }
}

TEST(Mt318CalcBand, ShownInMhz) {
  // Compared exactly: the quotient rounds to the same double as the literal.
  EXPECT_EQ(ShownMhz(145005), 145.005);
  EXPECT_EQ(ShownMhz(61400), 61.4);
}

}  // namespace
}  // namespace mt318
