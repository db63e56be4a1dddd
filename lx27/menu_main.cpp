/*
 * Passes the Lx27MenuProgram body to kit::posix::Main under the name menu.
 */
#include "kit/posix/main.h"
#include "lx27/choices.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "menu", lx27::Lx27MenuProgram);
}
