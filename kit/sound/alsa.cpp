#include <alsa/asoundlib.h>

#include <chrono>
#include <mutex>

#include "kit/sound/speakers.h"

namespace kit::sound {
namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaDevice : public PcmDevice {
 public:
  ~AlsaDevice() override { Close(); }

  bool Open() override {
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(QuietAlsa); });
    // Non-blocking: a device held by another program fails at once instead
    // of waiting for it.
    int err = snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    busy_ = err == -EBUSY || err == -EAGAIN;
    if (err < 0) {
      pcm_ = nullptr;
      return false;
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1, kLatencyUs) < 0 ||
        snd_pcm_get_params(pcm_, &buffer, &period) < 0 || period == 0) {
      Close();
      return false;
    }
    buffer_ = static_cast<int64_t>(buffer);
    period_ = static_cast<int64_t>(period);
    // Sound servers' plugins mix many clients; a bare card is held alone.
    snd_pcm_type_t type = snd_pcm_type(pcm_);
    shared_ =
        type == SND_PCM_TYPE_IOPLUG || type == SND_PCM_TYPE_EXTPLUG || type == SND_PCM_TYPE_DMIX;
    return true;
  }

  int64_t period() const override { return period_; }
  int64_t buffer() const override { return buffer_; }
  bool shared() const override { return shared_; }
  bool busy() const override { return busy_; }

  bool Write(std::span<const int16_t> frames) override {
    if (!pcm_) return false;
    const int16_t* p = frames.data();
    auto left = static_cast<snd_pcm_uframes_t>(frames.size());
    auto last_progress = std::chrono::steady_clock::now();
    while (left > 0) {
      snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
      if (n > 0) {
        p += n;
        left -= static_cast<snd_pcm_uframes_t>(n);
        last_progress = std::chrono::steady_clock::now();
        continue;
      }
      if (n == -EAGAIN || n == 0) {
        if (std::chrono::steady_clock::now() - last_progress > std::chrono::milliseconds(500))
          return false;
        snd_pcm_wait(pcm_, 50);
        continue;
      }
      // An underrun (the thread was late) or a suspend: start again.
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
    }
    return true;
  }

  int64_t Queued() override {
    snd_pcm_sframes_t d = 0;
    if (!pcm_ || snd_pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
    return d;
  }

  void Stop() override {
    if (!pcm_) return;
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);  // ready for the next write, silent until then
  }

  void Close() override {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  static constexpr unsigned kLatencyUs = 15000;
  snd_pcm_t* pcm_ = nullptr;
  int64_t buffer_ = 0;
  int64_t period_ = 0;
  bool shared_ = false;
  bool busy_ = false;
};

}  // namespace

std::unique_ptr<PcmDevice> MakeAlsaDevice() {
  return std::make_unique<AlsaDevice>();
}

}  // namespace kit::sound
