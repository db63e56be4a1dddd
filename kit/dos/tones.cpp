/*
 * Drives the console's Sound, Delay and NoSound; each routine ends with NoSound, because Sound
 * alone leaves the tone on.
 */
#include "kit/dos/tones.h"

#include "kit/dos/console.h"

namespace kit {

void Tick(unsigned hz, int ms) {
  Sound(hz);
  Delay(ms);
  NoSound();
}

void FallingSweep(unsigned lowest) {
  for (unsigned hz = 1500; hz >= lowest; --hz) Sound(hz);
  NoSound();
}

void RisingSweep() {
  for (unsigned hz = 1; hz <= 1500; ++hz) Sound(hz);
  NoSound();
}

}  // namespace kit
