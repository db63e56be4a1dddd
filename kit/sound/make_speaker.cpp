// MakeSpeaker lives here rather than in the kit's core, so that only the
// programs (through the terminal layer) carry the sound library.
#include <string>
#include <vector>

#include "kit/core/speaker.h"
#include "kit/sound/events.h"
#include "kit/sound/speakers.h"

namespace kit {

// A null result means silence, so callers check it before use. Only kAuto goes on to try the sound
// card.
std::unique_ptr<Speaker> MakeSpeaker(const Settings& settings) {
  switch (settings.sound) {
    case Settings::Sound::kOff:
      return nullptr;
    case Settings::Sound::kWav:
      return std::make_unique<sound::WavSpeaker>(settings.wav_path);
    case Settings::Sound::kFd:
      return std::make_unique<sound::EventSpeaker>(settings.tone_fd);
    case Settings::Sound::kAuto:
      break;
  }
  auto device = sound::MakeAlsaDevice();
  // Null in a build without ALSA. A device that exists but will not open shows up later, at
  // StreamSpeaker's first tone.
  if (!device) return nullptr;
  return std::make_unique<sound::StreamSpeaker>(std::move(device));
}

namespace sound {

bool DeviceMayOpen(const SoundRoutes& r, unsigned uid, bool (*exists)(const std::string&)) {
  if (exists("/dev/snd")) return true;
  // Either one set is enough, with no look at the disk: a server such as tcp:host has no path to
  // find.
  if (!r.pulse_server.empty() || !r.alsa_config_path.empty()) return true;
  // With runtime_dir empty and uid 7, the PipeWire socket is looked for at /run/user/7/pipewire-0.
  const std::string runtime =
      r.runtime_dir.empty() ? "/run/user/" + std::to_string(uid) : r.runtime_dir;
  std::vector<std::string> places = {runtime + "/pulse/native", runtime + "/pipewire-0",
                                     "/run/pulse/native", "/etc/asound.conf"};
  // Stays empty when neither folder is known, so no path is built from the root, such as
  // /.asoundrc.
  const std::string config = !r.config_home.empty() ? r.config_home
                             : !r.home.empty()      ? r.home + "/.config"
                                                    : "";
  if (!config.empty()) places.push_back(config + "/alsa/asoundrc");
  if (!r.home.empty()) places.push_back(r.home + "/.asoundrc");
  for (const std::string& p : places)
    if (exists(p)) return true;
  return false;
}

}  // namespace sound
}  // namespace kit
