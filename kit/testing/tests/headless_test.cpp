// The test fixture's own vocabulary: what a key script types and what the
// tone counts count, since every screen test leans on them.
#include "kit/testing/headless.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/testing/lines.h"

namespace kit {
namespace {

using namespace kit::testing;

// The bytes of the script, as a program with the break check off reads them.
std::vector<int> Typed(HeadlessConsole& con) {
  con.SetBreakCheck(false);
  std::vector<int> bytes;
  while (con.KeysLeft() > 0) bytes.push_back(*con.ReadKeyByte(true));
  return bytes;
}

TEST(KeyScript, NamesBecomeTheirKeysAndOtherWordsAreTyped) {
  HeadlessConsole con;
  con.Keys("Up Dn Lt Rt PgUp PgDn Home End F1 F10 Ent Esc Spc Brk año 12.5");
  EXPECT_EQ(Typed(con),
            (std::vector<int>{0, 72, 0, 80, 0,  75, 0,   77, 0,   73,   0,   81,  0,   71,  0,  79,
                              0, 59, 0, 68, 13, 27, ' ', 3,  'a', 0xA4, 'o', '1', '2', '.', '5'}));
}

TEST(KeyScript, BlanksOnlyPartTheWords) {
  HeadlessConsole con;
  con.Keys("  Ent  x ");
  EXPECT_EQ(Typed(con), (std::vector<int>{13, 'x'}));
}

TEST(ToneCounts, EventsAndRunsOfEvents) {
  const std::vector<ToneEvent> tones = {{ToneEvent::kSound, 60},   {ToneEvent::kDelay, 2000},
                                        {ToneEvent::kNoSound, 0},  {ToneEvent::kSound, 60},
                                        {ToneEvent::kDelay, 2000}, {ToneEvent::kSound, 60},
                                        {ToneEvent::kDelay, 2000}, {ToneEvent::kNoSound, 0}};
  EXPECT_EQ(Count(tones, {ToneEvent::kSound, 60}), 3);
  EXPECT_EQ(CountRuns(tones, TickTones(60, 2000)), 2);  // the middle one is not ended
  EXPECT_EQ(CountRuns(tones, {{ToneEvent::kSound, 60}, {ToneEvent::kDelay, 2000}}), 3);
  EXPECT_EQ(CountRuns(tones, TickTones(60, 1000)), 0);
  EXPECT_EQ(CountRuns({}, TickTones(60, 2000)), 0);
}

}  // namespace
}  // namespace kit
