// The speakers behind MakeSpeaker: one that plays through a sound device
// from a thread of its own, and one that writes a WAV file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kit/core/settings.h"
#include "kit/core/speaker.h"
#include "kit/sound/tone.h"
#include "kit/sound/wav.h"

namespace kit::sound {

// Seconds on a monotonic clock; tests pass their own.
using SecondsClock = std::function<double()>;
double SteadySeconds();

// Writes what would sound to a WAV file (WavAppender), on the caller's
// thread: a change costs a few microseconds of rendering, and the file is
// written once per tone (at NoSound). Durations follow the program's
// pauses; time the program spends otherwise (waiting for a key, say) is
// written as it passed, up to kLongestGap at a time, so a program left
// waiting for hours does not fill the disk.
class WavSpeaker : public Speaker {
 public:
  static constexpr double kLongestGap = 2.0;  // seconds

  explicit WavSpeaker(std::string path, SecondsClock clock = SteadySeconds);
  ~WavSpeaker() override;
  void Sound(unsigned hz) override;
  void NoSound() override;
  void Paused(std::chrono::microseconds d) override;

 private:
  double Arrival();
  void RenderDecided();
  void Flush();

  ToneGenerator generator_;
  WavAppender file_;
  SecondsClock clock_;
  bool started_ = false;
  double start_ = 0;
  double skipped_ = 0;  // samples of gaps left out
  std::vector<int16_t> pending_;
};

// A sound output for StreamSpeaker; every call comes from its thread.
class PcmDevice {
 public:
  virtual ~PcmDevice() = default;
  // 16-bit mono at kSampleRate; false when there is no device to be had.
  virtual bool Open() = 0;
  // The last Open failed only because another program holds the device.
  virtual bool busy() const { return false; }
  virtual int64_t period() const = 0;  // frames per write
  virtual int64_t buffer() const = 0;  // frames it holds before they are heard
  // Waits for room as needed (briefly: a device that stops taking samples
  // has failed); false when it failed.
  virtual bool Write(std::span<const int16_t> frames) = 0;
  // Frames written and not yet heard.
  virtual int64_t Queued() = 0;
  // Stops playing, dropping what is queued; the next Write starts again.
  virtual void Stop() = 0;
  // Other programs can play while this one holds the device open.
  virtual bool shared() const = 0;
  virtual void Close() = 0;
};

// The ALSA default device (on desktops it reaches the sound server). Its
// library's messages are silenced: a missing card must not write over the
// screen.
std::unique_ptr<PcmDevice> MakeAlsaDevice();

// Whether the default device can lead anywhere: a sound card, a sound
// server's socket, or an ALSA configuration that may name some other
// output. Without any, the device is not tried and the library (half a
// megabyte of memory and more) is not loaded. `exists` tells whether a
// path exists; `uid` names the user's run-time folder when the environment
// does not.
bool DeviceMayOpen(const SoundRoutes& routes, unsigned uid, bool (*exists)(const std::string&));

// Plays through a device from its own thread, started at the first tone;
// the program's calls only post to it (a short lock, no waiting). The
// thread opens the device then; a device that cannot be opened leaves the
// program silent for good, and the calls cost nothing more. A device that
// another program holds (a bare card, without a sound server) is tried
// again at a tone kRetryAfter later; the tones meanwhile go unheard.
//
// Each call is timed when it is made and sounds a fixed latency (device
// buffer plus one period, about 20 ms) after it, unless the steps queued
// before it still have their time to run (ToneOptions::step). After
// kIdleAfter of silence the device stops; one that others cannot share is
// closed, so that the programs this one starts can have it. At the end the
// queued sound is played out (a tone still on stops), waiting at most
// ToneOptions::max_backlog plus the device's latency.
class StreamSpeaker : public Speaker {
 public:
  static constexpr double kIdleAfter = 0.3;  // seconds
  static constexpr std::chrono::seconds kRetryAfter{2};

  explicit StreamSpeaker(std::unique_ptr<PcmDevice> device);
  ~StreamSpeaker() override;
  void Sound(unsigned hz) override;
  void NoSound() override;
  void Paused(std::chrono::microseconds d) override;

  // The device could not be opened, or failed: the speaker is silent.
  bool failed() const;

 private:
  struct Core;
  struct Event;
  void Post(const Event& e);

  std::shared_ptr<Core> core_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace kit::sound
