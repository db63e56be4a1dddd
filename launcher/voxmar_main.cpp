#include "kit/posix/main.h"
#include "launcher/voxmar.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "voxmar", launcher::VoxmarProgram);
}
