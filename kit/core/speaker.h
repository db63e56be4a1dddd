// The tone generator behind Sound and NoSound: it behaves like the PC
// speaker, a square wave at the set frequency from Sound until NoSound.
#pragma once

#include <chrono>
#include <memory>

#include "kit/core/settings.h"

namespace kit {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(unsigned hz) = 0;
  virtual void NoSound() = 0;
  // The program pauses for d (after scaling): a generator that queues sound
  // can account for it.
  virtual void Paused(std::chrono::microseconds d) { (void)d; }
};

// The speaker the settings ask for: the sound card (silent when none can be
// had), a WAV file, or nullptr when sound is off. Defined in kit/sound/
// (library kit_sound, linked into kit_posix), so the core carries no sound
// library.
std::unique_ptr<Speaker> MakeSpeaker(const Settings& settings);

}  // namespace kit
