// What the programs' calls sound like, rendered to a WAV file and measured.
// The clock is the test's own: durations come from the program's pauses
// and from the time that passes between its calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/sound/speakers.h"
#include "kit/sound/tests/measure.h"
#include "kit/testing/headless.h"

namespace kit::sound {
namespace {

using namespace std::chrono_literals;
using testing::Frequency;
using testing::Segment;
using testing::Segments;

struct Program {
  double clock = 1000;  // seconds, anywhere
  std::unique_ptr<WavSpeaker> speaker;
  explicit Program(const std::string& path)
      : speaker(std::make_unique<WavSpeaker>(path, [this] { return clock; })) {}
  Program& Tone(unsigned hz, int ms) {
    speaker->Sound(hz);
    Pause(ms);
    speaker->NoSound();
    return *this;
  }
  // The program's Delay: the speaker hears of it, then the time passes.
  Program& Pause(int ms) {
    speaker->Paused(std::chrono::milliseconds(ms));
    clock += ms / 1000.0;
    return *this;
  }
  void End() { speaker.reset(); }
};

std::string Describe(const std::vector<Segment>& segs, const std::vector<int16_t>& s) {
  std::string out;
  for (auto& g : segs)
    out +=
        (g.silent ? "silence " : "tone " + std::to_string(Frequency(s, g.begin, g.end)) + " Hz ") +
        std::to_string(g.ms()) + " ms\n";
  return out;
}

class WavSound : public ::testing::Test {
 protected:
  kit::testing::TempDir dir;
  std::string path = (dir.path() / "sound.wav").string();
};

TEST_F(WavSound, TicksAndLowTonesHaveTheirFrequencyAndLengthWithSilenceBetween) {
  struct Case {
    unsigned hz;
    int ms;
  } cases[] = {{500, 50},  {600, 50},  {700, 100}, {800, 50},   {2000, 100},
               {3000, 50}, {60, 1500}, {65, 2000}, {20000, 50}, {1, 3000}};
  Program p(path);
  for (auto c : cases) p.Tone(c.hz, c.ms).Pause(30);
  p.End();
  auto s = ReadWav(path);
  auto segs = Segments(s);
  // Silences: the 30 ms pauses between the tones; the last pause ends the
  // file, as nothing sounds after it.
  ASSERT_EQ(segs.size(), 2 * std::size(cases) - 1) << Describe(segs, s);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Segment& tone = segs[2 * i];
    ASSERT_FALSE(tone.silent) << Describe(segs, s);
    EXPECT_NEAR(tone.ms(), cases[i].ms, 5) << cases[i].hz << " Hz";
    EXPECT_NEAR(Frequency(s, tone.begin, tone.end), cases[i].hz, cases[i].hz * 0.01)
        << cases[i].hz << " Hz";
    if (2 * i + 1 < segs.size()) {
      EXPECT_NEAR(segs[2 * i + 1].ms(), 30, 5) << "after " << cases[i].hz << " Hz";
    }
  }
}

TEST_F(WavSound, SweepsLastTheirStepsAndMoveOneWay) {
  // 1001 steps falling, then 1500 rising from 1 Hz, no pauses: a step is
  // 0.1 ms of sound however fast they were set.
  Program p(path);
  for (unsigned hz = 1500; hz >= 500; --hz) p.speaker->Sound(hz);
  p.speaker->NoSound();
  p.Pause(200);
  for (unsigned hz = 1; hz <= 1500; ++hz) p.speaker->Sound(hz);
  p.speaker->NoSound();
  p.End();
  auto s = ReadWav(path);
  auto segs = Segments(s);
  ASSERT_EQ(segs.size(), 3u) << Describe(segs, s);
  EXPECT_NEAR(segs[0].ms(), 100.1, 5);
  EXPECT_NEAR(segs[1].ms(), 200, 5);
  // The rising sweep starts at 1 Hz: its first half cycle alone outlasts
  // it, so it is one long pulse that turns into the rise.
  EXPECT_NEAR(segs[2].ms(), 150, 5);

  // Falling: every half cycle at least as long as the one before (to the
  // sample), from about 1500 Hz to about 500 Hz.
  auto c = testing::Crossings(s, segs[0].begin, segs[0].end);
  ASSERT_GT(c.size(), 100u);
  for (size_t i = 2; i < c.size(); ++i)
    EXPECT_GE(c[i] - c[i - 1] + 1, c[i - 1] - c[i - 2]) << "falling sweep, half cycle " << i;
  size_t tenth = (segs[0].end - segs[0].begin) / 10;
  EXPECT_NEAR(Frequency(s, segs[0].begin, segs[0].begin + tenth), 1450, 30);
  EXPECT_NEAR(Frequency(s, segs[0].end - tenth, segs[0].end), 550, 30);
  double before = 1e9;
  for (size_t w = 0; w < 10; ++w) {
    double f = Frequency(s, segs[0].begin + w * tenth, segs[0].begin + (w + 1) * tenth);
    EXPECT_LT(f, before) << "window " << w;
    before = f;
  }
  // Rising: its last tenth is near the top.
  size_t rise_tenth = (segs[2].end - segs[2].begin) / 10;
  EXPECT_NEAR(Frequency(s, segs[2].end - rise_tenth, segs[2].end), 1425, 40);
}

TEST_F(WavSound, ATickRightAfterASweepKeepsItsLength) {
  // The tick is set while the sweep is still queued: it follows the sweep
  // and lasts its own 50 ms.
  Program p(path);
  for (unsigned hz = 1500; hz >= 500; --hz) p.speaker->Sound(hz);
  p.speaker->NoSound();
  p.Tone(3000, 50);
  p.End();
  auto s = ReadWav(path);
  auto segs = Segments(s);
  ASSERT_EQ(segs.size(), 3u) << Describe(segs, s);
  EXPECT_NEAR(segs[0].ms(), 100.1, 5);
  EXPECT_NEAR(segs[1].ms(), 0.1, 0.05);  // NoSound's own step
  EXPECT_NEAR(segs[2].ms(), 50, 5);
  EXPECT_NEAR(Frequency(s, segs[2].begin, segs[2].end), 3000, 30);
}

TEST_F(WavSound, ToneSoundsOnWhileTheProgramWaitsAndLongSilencesAreShortened) {
  Program p(path);
  p.speaker->Sound(440);
  p.clock += 0.7;  // waiting for a key, tone on
  p.speaker->NoSound();
  p.clock += 30;  // waiting for a key in silence
  p.speaker->Sound(880);
  p.Pause(100);
  p.speaker->Sound(220);
  p.clock += 0.25;  // the program ends with the tone on: it stops there
  p.End();
  auto s = ReadWav(path);
  auto segs = Segments(s);
  ASSERT_EQ(segs.size(), 3u) << Describe(segs, s);
  EXPECT_NEAR(segs[0].ms(), 700, 5);
  EXPECT_NEAR(segs[1].ms(), WavSpeaker::kLongestGap * 1000, 5);
  // 880 Hz then 220 Hz with no gap.
  EXPECT_NEAR(segs[2].ms(), 350, 5);
  EXPECT_NEAR(Frequency(s, segs[2].begin, segs[2].begin + 4410), 880, 9);
  EXPECT_NEAR(Frequency(s, segs[2].end - 8820, segs[2].end), 220, 3);
}

TEST_F(WavSound, ProgramsOfARunAppendToOneFileInTurn) {
  Program(path).Tone(500, 50).End();
  {
    Program silent(path);  // never sounds: adds nothing, touches nothing
    silent.Pause(100);
    silent.speaker->NoSound();
  }
  Program(path).Tone(2000, 100).End();
  auto s = ReadWav(path);
  auto segs = Segments(s);
  ASSERT_EQ(segs.size(), 1u) << Describe(segs, s);
  EXPECT_NEAR(segs[0].ms(), 150, 1);
  EXPECT_NEAR(Frequency(s, segs[0].begin, segs[0].begin + 2205), 500, 5);
  EXPECT_NEAR(Frequency(s, segs[0].end - 4410, segs[0].end), 2000, 20);
  EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * s.size());

  // The header's sizes match the file.
  std::ifstream in(path, std::ios::binary);
  unsigned char h[44];
  in.read(reinterpret_cast<char*>(h), 44);
  auto le32 = [&](int at) {
    return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24;
  };
  EXPECT_EQ(le32(4), 36 + 2 * s.size());
  EXPECT_EQ(le32(40), 2 * s.size());
}

TEST_F(WavSound, AFileThatIsNotOursIsStartedAfreshAndNoToneMakesNoFile) {
  {
    Program p(path);
    p.Pause(10);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ofstream(path) << "not a sound file, but long enough to look like a header, maybe";
  Program(path).Tone(1000, 10).End();
  auto s = ReadWav(path);
  ASSERT_EQ(s.size(), 441u);
  EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * 441u);
}

}  // namespace
}  // namespace kit::sound
