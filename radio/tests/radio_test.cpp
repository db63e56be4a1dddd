#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "radio/band.h"
#include "radio/refusal.h"
#include "radio/step.h"

namespace radio {
namespace {

TEST(RadioBand, BothEndsAreInside) {
  constexpr Band kVhf{135000, 175000};
  static_assert(InBand(kVhf, 135000) && InBand(kVhf, 175000));
  EXPECT_FALSE(InBand(kVhf, 134999.999));
  EXPECT_FALSE(InBand(kVhf, 175000.001));
  EXPECT_TRUE(InBand(kVhf, 150000));
}

// Exact to the last bit: a frequency a hair off the raster is off it, and
// the fine steps' fractions are on it.
TEST(RadioStep, OnlyWholeMultiplesAreOnTheStep) {
  struct Case {
    double khz, step;
    bool on;
  } cases[] = {
      {450012.5, 12.5, true},    {450010, 12.5, false}, {150006.25, 6.25, true},
      {150006.25, 12.5, false},  {145005, 5, true},     {145007, 5, false},
      {145005.000001, 5, false}, {0, 10, true},         {-450000, 12.5, true},
  };
  for (const Case& c : cases) EXPECT_EQ(OnStep(c.khz, c.step), c.on) << c.khz << " / " << c.step;
}

// Scripts match these words: they never change.
TEST(RadioRefusal, EveryCodeHasItsWord) {
  const std::pair<RefusalCode, std::string_view> words[] = {
      {RefusalCode::kOutOfBand, "out_of_band"},
      {RefusalCode::kOffRaster, "off_raster"},
      {RefusalCode::kNotProgrammable, "not_programmable"},
      {RefusalCode::kBadEntry, "bad_entry"},
      {RefusalCode::kTooManyChannels, "too_many_channels"},
  };
  for (const auto& [code, word] : words) EXPECT_EQ(JsonWord(code), word);
}

// The band is named first: an entry both out of band and off the raster is
// out of band, as every family's entry checks it.
TEST(RadioRefusal, AnEntryIsOutOfBandFirst) {
  static_assert(EntryRefusalCode(true, true) == RefusalCode::kOutOfBand);
  static_assert(EntryRefusalCode(false, true) == RefusalCode::kOffRaster);
  static_assert(EntryRefusalCode(false, false) == RefusalCode::kNotProgrammable);
}

}  // namespace
}  // namespace radio
