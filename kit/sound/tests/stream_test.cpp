// The sound-card path: a thread plays what the program's calls post, and
// the calls never wait for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/core/settings.h"
#include "kit/sound/speakers.h"
#include "kit/sound/tests/measure.h"

namespace kit::sound {
namespace {

using namespace std::chrono_literals;
using testing::Frequency;
using testing::Segments;

// Takes what is written, but only once the test opens its gate: until
// then the speaker's thread is stuck in its first write, like a device
// that has not started.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  bool gate_open = false;
  bool open_fails = false;
  bool busy = false;
  int opens = 0, closes = 0, stops = 0;
  std::vector<int16_t> frames;

  void OpenGate() {
    std::lock_guard lock(mutex);
    gate_open = true;
    changed.notify_all();
  }
};

class FakeDevice : public PcmDevice {
 public:
  explicit FakeDevice(std::shared_ptr<Recorder> r) : r_(std::move(r)) {}
  bool Open() override {
    std::lock_guard lock(r_->mutex);
    ++r_->opens;
    return !r_->open_fails;
  }
  bool busy() const override { return r_->busy; }
  int64_t period() const override { return 220; }
  int64_t buffer() const override { return 660; }
  bool Write(std::span<const int16_t> f) override {
    std::unique_lock lock(r_->mutex);
    r_->changed.wait(lock, [&] { return r_->gate_open; });
    r_->frames.insert(r_->frames.end(), f.begin(), f.end());
    return true;
  }
  int64_t Queued() override { return 0; }
  void Stop() override {
    std::lock_guard lock(r_->mutex);
    ++r_->stops;
  }
  bool shared() const override { return true; }
  void Close() override {
    std::lock_guard lock(r_->mutex);
    ++r_->closes;
  }

 private:
  std::shared_ptr<Recorder> r_;
};

TEST(StreamSound, CallsPostWithoutWaitingAndTheThreadPlaysThemOut) {
  auto rec = std::make_shared<Recorder>();
  {
    StreamSpeaker speaker(std::make_unique<FakeDevice>(rec));
    // The device takes nothing yet: if a call waited for it, this would
    // never return.
    for (unsigned hz = 1500; hz >= 500; --hz) speaker.Sound(hz);
    speaker.NoSound();
    speaker.Paused(30ms);
    speaker.Sound(800);
    speaker.Paused(50ms);
    speaker.NoSound();
    rec->OpenGate();
  }  // the end plays out what is queued
  std::lock_guard lock(rec->mutex);
  EXPECT_EQ(rec->opens, 1);
  EXPECT_EQ(rec->closes, 1);
  const auto& s = rec->frames;
  auto segs = Segments(s);
  // Silence before the sweep (the latency), the sweep, the pause, the
  // tick, silence to the end.
  ASSERT_EQ(segs.size(), 5u);
  EXPECT_TRUE(segs[0].silent);
  EXPECT_LE(segs[0].ms(), 30);
  // The first steps may stretch by up to one write, as the thread took them
  // in two batches; the rest is step by step.
  EXPECT_GE(segs[1].ms(), 99);
  EXPECT_LE(segs[1].ms(), 110);
  auto c = testing::Crossings(s, segs[1].begin, segs[1].end);
  for (size_t i = 2; i < c.size(); ++i) EXPECT_GE(c[i] - c[i - 1] + 1, c[i - 1] - c[i - 2]) << i;
  EXPECT_NEAR(segs[2].ms(), 30, 1);
  EXPECT_NEAR(segs[3].ms(), 50, 1);
  EXPECT_NEAR(Frequency(s, segs[3].begin, segs[3].end), 800, 8);
  EXPECT_TRUE(segs[4].silent);
  EXPECT_GE(segs[4].ms(), 15);  // the device's buffer, so the tail is heard
}

TEST(StreamSound, PausesAndSilenceAloneNeverOpenTheDevice) {
  auto rec = std::make_shared<Recorder>();
  rec->OpenGate();
  {
    StreamSpeaker speaker(std::make_unique<FakeDevice>(rec));
    speaker.NoSound();
    speaker.Paused(10ms);
  }
  EXPECT_EQ(rec->opens, 0);
}

TEST(StreamSound, ADeviceThatWillNotOpenLeavesTheProgramSilent) {
  auto rec = std::make_shared<Recorder>();
  rec->open_fails = true;
  StreamSpeaker speaker(std::make_unique<FakeDevice>(rec));
  speaker.Sound(800);
  for (int i = 0; i < 500 && !speaker.failed(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(speaker.failed());
  speaker.Paused(50ms);
  speaker.NoSound();
  speaker.Sound(600);
  std::lock_guard lock(rec->mutex);
  EXPECT_EQ(rec->opens, 1);  // tried once, at the first tone
}

TEST(StreamSound, ADeviceHeldByAnotherProgramIsTriedAgainLater) {
  auto rec = std::make_shared<Recorder>();
  rec->open_fails = rec->busy = true;
  StreamSpeaker speaker(std::make_unique<FakeDevice>(rec));
  speaker.Sound(800);
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(rec->mutex);
      if (rec->opens) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  speaker.NoSound();
  std::lock_guard lock(rec->mutex);
  EXPECT_EQ(rec->opens, 1);
  EXPECT_FALSE(speaker.failed());
}

TEST(StreamSound, TheSoundCardPathWritesNothingToTheTerminal) {
  // This machine may or may not have a sound card; either way the sound
  // library must not print (its messages would land on the screen).
  // 25 kHz is out of range: silence, but a tone call, so the device is
  // tried.
  fflush(stderr);
  int saved = ::dup(2);
  char name[] = "/tmp/kit-sound-stderr-XXXXXX";
  int capture = ::mkstemp(name);
  ASSERT_GE(capture, 0);
  ::dup2(capture, 2);
  {
    auto speaker = MakeSpeaker(Settings{});
    ASSERT_NE(speaker, nullptr);
    speaker->Sound(25000);
    auto* stream = dynamic_cast<StreamSpeaker*>(speaker.get());
    ASSERT_NE(stream, nullptr);
    for (int i = 0; i < 50 && !stream->failed(); ++i) std::this_thread::sleep_for(10ms);
    speaker->NoSound();
  }
  fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  off_t written = ::lseek(capture, 0, SEEK_END);
  ::close(capture);
  ::unlink(name);
  EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace kit::sound

namespace kit::sound {
namespace {

std::vector<std::string> g_present;
bool Present(const std::string& path) {
  return std::find(g_present.begin(), g_present.end(), path) != g_present.end();
}

// The library is loaded only where the default device can lead somewhere.
TEST(SoundRoutes, DeviceTriedOnlyWhereOneMayBe) {
  const SoundRoutes user{"/run/user/1000", "", "", "", "/home/tec"};
  struct Case {
    SoundRoutes routes;
    std::vector<std::string> present;
    bool may_open;
  } cases[] = {
      {user, {}, false},  // a server or a container: no card, no server, no configuration
      {user, {"/dev/snd"}, true},
      {user, {"/run/user/1000/pulse/native"}, true},
      {user, {"/run/user/1000/pipewire-0"}, true},
      {{"", "", "", "", "/home/tec"}, {"/run/user/7/pipewire-0"}, true},  // from the uid
      {user, {"/home/tec/.asoundrc"}, true},
      {user, {"/home/tec/.config/alsa/asoundrc"}, true},
      {{"/run/user/1000", "", "", "/cfg", "/home/tec"}, {"/cfg/alsa/asoundrc"}, true},
      {user, {"/etc/asound.conf"}, true},
      {{"/run/user/1000", "tcp:host", "", "", ""}, {}, true},
      {{"/run/user/1000", "", "/my/alsa.conf", "", ""}, {}, true},
      {{"", "", "", "", ""}, {"/.asoundrc"}, false},
  };
  for (const Case& c : cases) {
    g_present = c.present;
    EXPECT_EQ(DeviceMayOpen(c.routes, 7, Present), c.may_open)
        << (c.present.empty() ? "nothing" : c.present[0]);
  }
}

}  // namespace
}  // namespace kit::sound
