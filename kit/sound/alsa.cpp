// The sound library is loaded when the first tone opens the device, not
// when the program starts: a program that sounds nothing never loads it, a
// start does not pay for it, and a machine without it runs silently.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <type_traits>

#include "kit/sound/speakers.h"

namespace kit::sound {
namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The library's functions the device uses, looked up once.
struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_get_params) pcm_get_params;
  decltype(&snd_pcm_type) pcm_type;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_wait) pcm_wait;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_delay) pcm_delay;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_close) pcm_close;
};

// Null when no device can be had, or the library or one of its functions is
// missing.
const Alsa* LoadAlsa() {
  static const Alsa* loaded = []() -> const Alsa* {
    auto exists = [](const std::string& path) {
      struct stat st {};
      return ::stat(path.c_str(), &st) == 0;
    };
    if (!DeviceMayOpen(ReadSoundRoutes(), ::getuid(), exists)) return nullptr;
    void* lib = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Alsa a;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
      ok = ok && fn != nullptr;
    };
    get(a.lib_error_set_handler, "snd_lib_error_set_handler");
    get(a.pcm_open, "snd_pcm_open");
    get(a.pcm_set_params, "snd_pcm_set_params");
    get(a.pcm_get_params, "snd_pcm_get_params");
    get(a.pcm_type, "snd_pcm_type");
    get(a.pcm_writei, "snd_pcm_writei");
    get(a.pcm_wait, "snd_pcm_wait");
    get(a.pcm_recover, "snd_pcm_recover");
    get(a.pcm_delay, "snd_pcm_delay");
    get(a.pcm_drop, "snd_pcm_drop");
    get(a.pcm_prepare, "snd_pcm_prepare");
    get(a.pcm_close, "snd_pcm_close");
    if (!ok) return nullptr;
    // Its messages would write over the screen: a missing card is no news.
    a.lib_error_set_handler(QuietAlsa);
    return &a;
  }();
  return loaded;
}

class AlsaDevice : public PcmDevice {
 public:
  ~AlsaDevice() override { Close(); }

  bool Open() override {
    alsa_ = LoadAlsa();
    if (!alsa_) return false;
    // Non-blocking: a device held by another program fails at once instead
    // of waiting for it.
    int err = alsa_->pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    busy_ = err == -EBUSY || err == -EAGAIN;
    if (err < 0) {
      pcm_ = nullptr;
      return false;
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (alsa_->pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                              kSampleRate, 1, kLatencyUs) < 0 ||
        alsa_->pcm_get_params(pcm_, &buffer, &period) < 0 || period == 0) {
      Close();
      return false;
    }
    buffer_ = static_cast<int64_t>(buffer);
    period_ = static_cast<int64_t>(period);
    // Sound servers' plugins mix many clients; a bare card is held alone.
    snd_pcm_type_t type = alsa_->pcm_type(pcm_);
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
      snd_pcm_sframes_t n = alsa_->pcm_writei(pcm_, p, left);
      if (n > 0) {
        p += n;
        left -= static_cast<snd_pcm_uframes_t>(n);
        last_progress = std::chrono::steady_clock::now();
        continue;
      }
      if (n == -EAGAIN || n == 0) {
        if (std::chrono::steady_clock::now() - last_progress > std::chrono::milliseconds(500))
          return false;
        alsa_->pcm_wait(pcm_, 50);
        continue;
      }
      // An underrun (the thread was late) or a suspend: start again.
      if (alsa_->pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
    }
    return true;
  }

  int64_t Queued() override {
    snd_pcm_sframes_t d = 0;
    if (!pcm_ || alsa_->pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
    return d;
  }

  void Stop() override {
    if (!pcm_) return;
    alsa_->pcm_drop(pcm_);
    alsa_->pcm_prepare(pcm_);  // ready for the next write, silent until then
  }

  void Close() override {
    if (pcm_) alsa_->pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  static constexpr unsigned kLatencyUs = 15000;
  const Alsa* alsa_ = nullptr;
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
