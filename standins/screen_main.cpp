/*
 * Starts ScreenProgram as "screen" through the kit's POSIX main.
 */
#include "kit/posix/main.h"
#include "standins/screen.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "screen", standins::ScreenProgram);
}
