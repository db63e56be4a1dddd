// Sound from a real program in a terminal: the screen goes on while a tone
// sounds, and the sound card path stays off the screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "kit/sound/tests/measure.h"
#include "kit/sound/wav.h"
#include "kit/testing/headless.h"
#include "kit/testing/pty_session.h"

namespace kit::sound {
namespace {

using namespace std::chrono_literals;
using kit::testing::PtySession;
using testing::Frequency;
using testing::Segments;

TEST(SoundInATerminal, TheScreenGoesOnWhileATonePlaysAndTheWavHoldsWhatSounded) {
  kit::testing::TempDir dir;
  std::string wav = (dir.path() / "run.wav").string();
  PtySession s(SOUND_PROBE, dir.path().string(), {"ZOLAN_SOUND=wav:" + wav, "ZOLAN_TIME_SCALE=1"});
  ASSERT_TRUE(s.WaitFor("SONANDO")) << s.ScreenText();  // drawn with the tone on
  std::this_thread::sleep_for(300ms);
  s.Send("x");
  ASSERT_TRUE(s.WaitFor("FIN")) << s.ScreenText();
  s.Send("x");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  auto samples = ReadWav(wav);
  auto segs = Segments(samples);
  // Tick, NoSound's step, sweep, NoSound's step, held tone.
  ASSERT_EQ(segs.size(), 5u);
  // A real Delay sleeps at least its time; the bound above is generous for
  // a loaded machine.
  EXPECT_GE(segs[0].ms(), 49);
  EXPECT_LE(segs[0].ms(), 80);
  EXPECT_NEAR(Frequency(samples, segs[0].begin, segs[0].end), 800, 8);
  EXPECT_NEAR(segs[2].ms(), 100.1, 5);
  // Held until the key, 300 ms after the call; it began once the queued
  // sweep had sounded.
  EXPECT_GE(segs[4].ms(), 300 - 100 - 5);
  EXPECT_NEAR(Frequency(samples, segs[4].begin, segs[4].end), 440, 4.4);
}

TEST(SoundInATerminal, TheSoundCardPathLeavesTheScreenAlone) {
  kit::testing::TempDir dir;
  PtySession s(SOUND_PROBE, dir.path().string(), {"ZOLAN_SOUND=auto", "SOUND_PROBE=quiet"});
  ASSERT_TRUE(s.WaitFor("SONANDO")) << s.ScreenText();
  s.Send("x");
  ASSERT_TRUE(s.WaitFor("FIN")) << s.ScreenText();
  s.Send("x");
  int status = s.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(s.Output().find("ALSA"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Line(2).substr(0, 7), "SONANDO");
}

}  // namespace
}  // namespace kit::sound
