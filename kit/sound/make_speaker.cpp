// MakeSpeaker lives here rather than in the kit's core, so that only the
// programs (through the terminal layer) carry the sound library.
#include "kit/sound/events.h"
#include "kit/sound/speakers.h"
#include "kit/speaker.h"

namespace kit {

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
  if (!device) return nullptr;
  return std::make_unique<sound::StreamSpeaker>(std::move(device));
}

}  // namespace kit
