/*
 * Starts Lx27MenuProgram as "menu" through the kit's POSIX main.
 */
#include "kit/posix/main.h"
#include "standins/menu_standin.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "menu", standins::Lx27MenuProgram);
}
