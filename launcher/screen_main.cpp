/*
 * Runs the opening screen as a program under the name "screen".
 */
#include "kit/posix/main.h"
#include "launcher/screen.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "screen", launcher::ScreenProgram);
}
