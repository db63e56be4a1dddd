/*
 * Two speakers drive a ToneGenerator with the time of each call. The WAV one works on the caller's
 * thread: it turns clock readings into sample positions, renders up to the last change and appends
 * to the file. The device one stamps calls as events and posts them to a core shared with its
 * thread, which takes them in batches, places them on the generator's time line and writes one
 * period at a time. Either starts at its first tone, and the destructors end a tone still on.
 */
#include "kit/sound/speakers.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace kit::sound {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- WAV

WavSpeaker::WavSpeaker(std::string path, SecondsClock clock)
    : file_(std::move(path)), clock_(std::move(clock)) {}

WavSpeaker::~WavSpeaker() {
  if (!started_) return;
  if (generator_.Sounding()) generator_.Finish(Arrival());
  RenderDecided();
  Flush();
}

double WavSpeaker::Arrival() {
  double now = clock_();
  if (!started_) {
    started_ = true;
    start_ = now;
  }
  double arrival = (now - start_) * kSampleRate - skipped_;
  double due = std::max(generator_.Earliest(), static_cast<double>(generator_.cursor()));
  // A call 5 s past the point due is placed 2 s after it, and the other 3 s go into skipped_.
  // Later arrivals subtract the same 3 s, so their spacing is unchanged.
  double gap = arrival - due;
  if (gap > kLongestGap * kSampleRate) {
    skipped_ += gap - kLongestGap * kSampleRate;
    arrival = due + kLongestGap * kSampleRate;
  }
  return arrival;
}

void WavSpeaker::RenderDecided() {
  // Everything before the last change is settled; what follows it waits
  // for the next call.
  double until = std::ceil(generator_.last_change());
  // A change at 100.4 gives until 101; with the cursor at 40, the 61 samples 40 to 100 are
  // rendered.
  int64_t n = static_cast<int64_t>(until) - generator_.cursor();
  if (n <= 0) return;
  size_t old = pending_.size();
  pending_.resize(old + static_cast<size_t>(n));
  generator_.Render(std::span<int16_t>(pending_.data() + old, static_cast<size_t>(n)));
  if (pending_.size() >= static_cast<size_t>(kSampleRate)) Flush();
}

void WavSpeaker::Flush() {
  file_.Append(pending_);
  pending_.clear();
}

void WavSpeaker::Sound(unsigned hz) {
  generator_.Change(hz, Arrival());
  RenderDecided();
}

void WavSpeaker::NoSound() {
  if (!started_) return;
  generator_.Change(0, Arrival());
  RenderDecided();
  Flush();
}

void WavSpeaker::Paused(std::chrono::microseconds d) {
  if (started_) generator_.Pause(static_cast<double>(d.count()) * kSampleRate / 1e6);
}

// ---- device

using Clock = std::chrono::steady_clock;

struct StreamSpeaker::Event {
  unsigned hz;    // Sound (hz > 0) or NoSound (0), unless pause
  int64_t pause;  // microseconds; < 0: a tone change
  Clock::time_point when;
};

// Owned jointly by the speaker and the thread, so it lasts as long as either needs it. The mutex
// guards events, stop and done; failed is atomic because the program's calls read it without the
// lock.
struct StreamSpeaker::Core {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Event> events;
  bool stop = false;
  bool done = false;
  std::atomic<bool> failed{false};
  std::unique_ptr<PcmDevice> device;

  void Run();
  void Finish() {
    std::lock_guard lock(mutex);
    done = true;
    wake.notify_all();
  }
};

void StreamSpeaker::Core::Run() {
  ToneGenerator generator;
  std::vector<int16_t> block;
  bool open = false;
  bool playing = false;
  double latency = 0;
  int64_t quiet = 0;
  const int64_t idle_after = static_cast<int64_t>(kIdleAfter * kSampleRate);
  std::vector<Event> batch;
  Clock::time_point started_at;
  Clock::time_point retry_at{};
  int64_t started_cursor = 0;
  constexpr double kSlack = 0.05 * kSampleRate;

  for (;;) {
    bool stopping;
    {
      std::unique_lock lock(mutex);
      if (!playing) wake.wait(lock, [&] { return !events.empty() || stop; });
      batch.clear();
      // The swap empties the queue under the lock, so the next Post sees it empty and notifies,
      // and the device work below runs unlocked.
      batch.swap(events);
      stopping = stop;
    }
    if (!open) {
      // Only a tone opens the device: pauses and NoSound in silence change
      // nothing that can be heard.
      bool tone = std::any_of(batch.begin(), batch.end(),
                              [](const Event& e) { return e.pause < 0 && e.hz; });
      if (!tone) {
        if (stopping) break;
        continue;
      }
      if (Clock::now() < retry_at) {  // tones while it rests go unheard
        if (stopping) break;
        continue;
      }
      if (!device->Open()) {
        if (!device->busy()) {
          failed = true;
          break;
        }
        // The batch that met a busy device is dropped here, since the next pass clears it.
        retry_at = Clock::now() + kRetryAfter;
        continue;
      }
      open = true;
      latency = static_cast<double>(device->buffer() + device->period());
      block.assign(static_cast<size_t>(device->period()), 0);
    }

    // Where the listener is now, on the generator's time line.
    const auto now = Clock::now();
    const double heard = static_cast<double>(generator.cursor() - (playing ? device->Queued() : 0));
    for (const Event& e : batch) {
      if (e.pause >= 0) {
        generator.Pause(static_cast<double>(e.pause) * kSampleRate / 1e6);
      } else {
        double age = std::chrono::duration<double>(now - e.when).count() * kSampleRate;
        // With the cursor at 5000 and 600 queued, heard is 4400; at latency 880, a call made 100
        // samples ago lands at 4400 + 880 - 100 = 5180. Taking off the age keeps the spacing of
        // calls, whichever batch they arrive in.
        generator.Change(e.hz, heard + latency - age);
      }
    }

    if (stopping) {
      if (generator.Sounding()) generator.Finish(heard + latency);
      bool ok = true;
      bool wrote = playing;
      while (ok && !generator.Quiet()) {
        generator.Render(block);
        ok = device->Write(block);
        wrote = true;
      }
      // A buffer of silence after it: the tail is heard before the close.
      std::fill(block.begin(), block.end(), 0);
      // With a buffer of 660 and a period of 220 this writes 880 frames of silence, in four
      // blocks.
      for (int64_t n = 0; ok && wrote && n < device->buffer() + device->period();
           n += device->period())
        ok = device->Write(block);
      break;
    }

    if (!playing) {
      if (generator.Quiet()) continue;
      playing = true;
      quiet = 0;
      started_at = Clock::now();
      started_cursor = generator.cursor();
    }
    // The device sets the pace; should one take samples faster than it
    // plays them, the clock holds the thread back instead.
    double ahead = static_cast<double>(generator.cursor() - started_cursor) -
                   std::chrono::duration<double>(Clock::now() - started_at).count() * kSampleRate;
    if (ahead > latency + kSlack)
      std::this_thread::sleep_for(std::chrono::duration<double>((ahead - latency) / kSampleRate));
    generator.Render(block);
    if (!device->Write(block)) {
      failed = true;
      break;
    }
    if (!generator.Quiet()) {
      // Any sound restarts the count, so only unbroken silence of kIdleAfter stops the device.
      quiet = 0;
    } else if ((quiet += device->period()) >= idle_after) {
      device->Stop();
      playing = false;
      if (!device->shared()) {
        device->Close();
        open = false;
      }
    }
  }
  if (open) device->Close();
  // done is set only after the close, so a destructor that sees it can join without a long wait.
  Finish();
}

StreamSpeaker::StreamSpeaker(std::unique_ptr<PcmDevice> device) : core_(std::make_shared<Core>()) {
  core_->device = std::move(device);
}

StreamSpeaker::~StreamSpeaker() {
  if (!started_) return;
  {
    std::unique_lock lock(core_->mutex);
    core_->stop = true;
    core_->wake.notify_all();
    // Bounded: the queued sound (at most the backlog) and the device's
    // latency, with room to spare. A device that hangs is left behind.
    core_->wake.wait_for(lock, std::chrono::milliseconds(2000), [&] { return core_->done; });
  }
  bool done;
  {
    std::lock_guard lock(core_->mutex);
    done = core_->done;
  }
  // A joinable std::thread must be joined or detached before it is destroyed, or the program
  // terminates.
  if (done) {
    thread_.join();
  } else {
    thread_.detach();  // it holds the core itself
  }
}

bool StreamSpeaker::failed() const {
  return core_->failed;
}

void StreamSpeaker::Post(const Event& e) {
  bool wake;
  {
    std::lock_guard lock(core_->mutex);
    // Only the first event in an empty queue notifies; the thread takes later ones in the same
    // swap.
    wake = core_->events.empty();
    core_->events.push_back(e);
  }
  if (wake) core_->wake.notify_one();
}

void StreamSpeaker::Sound(unsigned hz) {
  if (core_->failed) return;
  if (!started_) {
    started_ = true;
    // The thread takes no signals: they stay with the program, whose
    // handlers expect them.
    sigset_t all, old;
    sigfillset(&all);
    // A new thread inherits the mask, so signals are blocked before it exists and restored on
    // success and failure alike.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      thread_ = std::thread([core = core_] { core->Run(); });
    } catch (const std::system_error&) {
      started_ = false;
      core_->failed = true;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started_) return;
  }
  Post({hz, -1, Clock::now()});
}

void StreamSpeaker::NoSound() {
  if (started_ && !core_->failed) Post({0, -1, Clock::now()});
}

void StreamSpeaker::Paused(std::chrono::microseconds d) {
  // A negative pause marks a tone change, so a negative duration is clamped to 0 to stay a pause.
  if (started_ && !core_->failed) Post({0, std::max<int64_t>(0, d.count()), Clock::now()});
}

}  // namespace kit::sound
