/*
 * Pins what CheckFrequency and IsStep accept and refuse. The frequency table covers both band
 * ends, values just outside them, and entries that fit the raster of one step but not of the
 * other. Further rows break both rules at once and fix which refusal is reported.
 */
#include "q415/calc/band.h"

#include <gtest/gtest.h>

namespace q415 {
namespace {

TEST(Q415Band, EntriesAreCheckedForRangeThenRaster) {
  struct Case {
    double khz, step;
    Refusal refusal;
  } cases[] = {
      {400000, 12.5, Refusal::kNone},
      {520000, 12.5, Refusal::kNone},
      {400000, 10.0, Refusal::kNone},
      {520000, 10.0, Refusal::kNone},
      {399995, 10.0, Refusal::kOutOfBand},
      {520005, 10.0, Refusal::kOutOfBand},
      {399987.5, 12.5, Refusal::kOutOfBand},
      {-450000, 12.5, Refusal::kOutOfBand},
      {450012.5, 12.5, Refusal::kNone},
      {450010, 12.5, Refusal::kOffStep125},
      {450005, 10.0, Refusal::kNone},
      {450002.5, 10.0, Refusal::kOffStep10},
      {450012.5, 10.0, Refusal::kOffStep10},
      {450000.1, 12.5, Refusal::kOffStep125},
      // Out of range wins over off the raster.
      {399990.1, 12.5, Refusal::kOutOfBand},
      {520002.5, 10.0, Refusal::kOutOfBand},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckFrequency(c.khz, c.step), c.refusal) << c.khz << " at " << c.step;
}

TEST(Q415Band, OnlyTheTwoStepsOfTheSynthesizer) {
  EXPECT_TRUE(IsStep(12.5));
  EXPECT_TRUE(IsStep(10.0));
  // Half and double values and a negated step fail, because IsStep compares for equality.
  for (double other : {0.0, 5.0, 6.25, 12.0, 25.0, -12.5}) EXPECT_FALSE(IsStep(other)) << other;
}

}  // namespace
}  // namespace q415
