// Built where the ALSA library is missing: there is never a device.
#include "kit/sound/speakers.h"

namespace kit::sound {

std::unique_ptr<PcmDevice> MakeAlsaDevice() {
  return nullptr;
}

}  // namespace kit::sound
