// The square-wave generator on its own: placing changes, rendering them.
#include "kit/sound/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/sound/tests/measure.h"

namespace kit::sound {
namespace {

using testing::Crossings;
using testing::Segments;

std::vector<int16_t> Render(ToneGenerator& g, double ms) {
  std::vector<int16_t> out(static_cast<size_t>(ms * kSampleRate / 1000));
  g.Render(out);
  return out;
}

TEST(ToneGenerator, ANewFrequencyTakesOverMidCycleWithoutGapOrShortPulse) {
  // 1000 Hz, then 1500 Hz at a point that falls inside a half cycle, then
  // 700 Hz: every half cycle keeps a length between the two around it.
  ToneGenerator g;
  g.Change(1000, 0);
  g.Pause(441 + 7);
  g.Change(1500, 0);
  g.Pause(441);
  g.Change(700, 0);
  g.Pause(441 * 2);
  g.Change(0, 0);
  auto s = Render(g, 50);
  auto seg = Segments(s);
  ASSERT_GE(seg.size(), 2u);
  EXPECT_FALSE(seg[0].silent);
  EXPECT_EQ(seg[0].begin, 0u);
  EXPECT_EQ(seg[0].end, 441u * 4 + 7);
  auto c = Crossings(s, 0, seg[0].end);
  const double shortest = kSampleRate / 1500.0 / 2, longest = kSampleRate / 700.0 / 2;
  for (size_t i = 1; i < c.size(); ++i) {
    double half = static_cast<double>(c[i] - c[i - 1]);
    EXPECT_GE(half, shortest - 1) << "half cycle " << i << " at " << c[i];
    EXPECT_LE(half, longest + 1) << "half cycle " << i << " at " << c[i];
  }
  EXPECT_GT(s[0], 0) << "a tone out of silence starts on its rising edge";
}

TEST(ToneGenerator, ChangesQueueAStepApartAndTheBacklogIsBounded) {
  ToneOptions o;
  ToneGenerator g(o);
  double first = g.Change(1500, 100);
  EXPECT_EQ(first, 100);
  EXPECT_DOUBLE_EQ(g.Change(1499, 100), 100 + o.step);
  // Twenty sweeps set at once: the lag never passes the bound, and the
  // positions never go back.
  double last = 0;
  for (int sweep = 0; sweep < 20; ++sweep)
    for (unsigned hz = 1500; hz >= 500; --hz) {
      double at = g.Change(hz, 100);
      EXPECT_GE(at, last);
      last = at;
    }
  EXPECT_DOUBLE_EQ(last, 100 + o.max_backlog);
}

TEST(ToneGenerator, PausesHoldTheToneAndAChangeNeverRewritesWhatSounded) {
  ToneGenerator g;
  g.Change(800, 0);
  g.Pause(1000);
  g.Pause(205);
  EXPECT_DOUBLE_EQ(g.Change(0, 10), 1205);  // pauses add up
  Render(g, 100);                           // 4410 samples out
  EXPECT_DOUBLE_EQ(g.Change(600, 50), 4410);
  EXPECT_TRUE(g.Sounding());
  // A program that ends with a tone on: its pause goes with it.
  g.Pause(44100);
  EXPECT_DOUBLE_EQ(g.Finish(5000), 5000);
  EXPECT_FALSE(g.Sounding());
}

TEST(ToneGenerator, FrequenciesOutsideTheAudibleRangeAreSilent) {
  for (unsigned hz : {0u, 20001u, 100000u}) {
    ToneGenerator g;
    g.Change(hz, 0);
    g.Pause(441);
    g.Change(0, 0);
    auto s = Render(g, 10);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; })) << hz;
  }
}

}  // namespace
}  // namespace kit::sound
