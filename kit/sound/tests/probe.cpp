// A program that sounds a tick, a falling sweep and a tone held over a
// key wait, writing to the screen between them. SOUND_PROBE=quiet makes
// every tone inaudible (out of range), for runs on machines with a card.
#include <cstdlib>
#include <cstring>

#include "kit/dos/console.h"
#include "kit/posix/main.h"

namespace {

void Probe() {
  const char* mode = std::getenv("SOUND_PROBE");
  const bool quiet = mode && std::strcmp(mode, "quiet") == 0;
  auto hz = [&](unsigned f) { return quiet ? 25000u : f; };
  kit::WriteLn("ANTES");
  kit::Sound(hz(800));
  kit::Delay(50);
  kit::NoSound();
  for (unsigned f = 1500; f >= 500; --f) kit::Sound(hz(f));
  kit::NoSound();
  kit::Sound(hz(440));
  kit::WriteLn("SONANDO");
  kit::ReadKey();
  kit::NoSound();
  kit::WriteLn("FIN");
  kit::ReadKey();
}

}  // namespace

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "sonido", Probe);
}
