// The square-wave generator itself, free of any device or clock: the
// program's calls are placed on a time line counted in samples, and the
// samples are rendered from it. Both the sound card and the WAV file play
// what this renders.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace kit::sound {

inline constexpr int kSampleRate = 44100;

struct ToneOptions {
  double rate = kSampleRate;
  // Every change of the tone holds for at least this long (0.1 ms): a sweep
  // set without pauses, one frequency after the other, is heard at the pace
  // of the machines the suite was written for (1001 steps, about 100 ms)
  // however fast the program sets them.
  double step = kSampleRate * 0.0001;
  // How far a change may lag behind the moment it was made (sweeps queue
  // up); beyond it the queued steps are squeezed, so sound never lags a
  // program by more than this.
  double max_backlog = kSampleRate * 1.0;
  int16_t amplitude = 8192;
};

// Frequencies outside this range give silence: below it there is no tone,
// above it nothing audible, only aliasing.
inline constexpr unsigned kLowestHz = 1;
inline constexpr unsigned kHighestHz = 20000;

class ToneGenerator {
 public:
  explicit ToneGenerator(ToneOptions options = {});

  // A Sound (hz > 0) or NoSound (hz == 0) call that, with nothing queued
  // before it, would sound at sample position `arrival`. It takes effect
  // there, or once the change before it has had its time (a step, or the
  // pauses made since), whichever is later; never before the samples
  // already rendered. Returns the position it got.
  double Change(unsigned hz, double arrival);
  // The program pauses for `samples`: the tone now set holds at least that
  // much longer (pauses since the last change add up).
  void Pause(double samples);
  // Ends the tone at `arrival` or after the queued steps, whichever is
  // later, ignoring the pauses since the last change: the program has
  // gone, its pauses with it.
  double Finish(double arrival);

  // Renders the next out.size() samples from the cursor and advances it.
  void Render(std::span<int16_t> out);

  int64_t cursor() const { return cursor_; }
  // Position of the last change (where rendering is decided up to).
  double last_change() const { return last_at_; }
  // The earliest position the next change can take.
  double Earliest() const;
  // Nothing sounds from the cursor on and nothing is queued.
  bool Quiet() const { return hz_ == 0 && queue_.empty(); }
  // The last change made sets a tone (a NoSound has not followed it).
  bool Sounding() const { return last_hz_ != 0; }

 private:
  struct Pending {
    double at;
    unsigned hz;
  };
  double Place(unsigned hz, double at, double arrival);

  ToneOptions options_;
  std::deque<Pending> queue_;
  double last_at_;
  double paused_ = 0;
  int64_t cursor_ = 0;
  unsigned last_hz_ = 0;  // set by the last change
  unsigned hz_ = 0;       // sounding at the cursor (0: silence)
  double phase_ = 0;      // in cycles, [0, 1): carried across changes, so no click
};

}  // namespace kit::sound
