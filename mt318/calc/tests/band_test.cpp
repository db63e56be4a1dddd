#include "mt318/calc/band.h"

#include <gtest/gtest.h>

namespace mt318 {
namespace {

TEST(Mt318CalcBand, RangeFirstThenRaster) {
  struct Case {
    double khz;
    Rejection expected;
  } cases[] = {
      {135000, Rejection::kNone},
      {175000, Rejection::kNone},
      {145005, Rejection::kNone},
      {134995, Rejection::kOutOfRange},
      {175005, Rejection::kOutOfRange},
      {-145005, Rejection::kOutOfRange},
      {0, Rejection::kOutOfRange},
      {1e9, Rejection::kOutOfRange},
      {134999, Rejection::kOutOfRange},  // off the raster too: range is told first
      {145002.5, Rejection::kOffRaster},
      {145004, Rejection::kOffRaster},
      {145005.000001, Rejection::kOffRaster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.khz);
    EXPECT_EQ(CheckEntry(c.khz), c.expected);
    EXPECT_EQ(InBand(c.khz), c.expected != Rejection::kOutOfRange);
  }
}

TEST(Mt318CalcBand, ShownInMhz) {
  EXPECT_EQ(ShownMhz(145005), 145.005);
  EXPECT_EQ(ShownMhz(61400), 61.4);
}

}  // namespace
}  // namespace mt318
