/*
 * Hands the menu program to the kit's POSIX entry point.
 */
#include "kit/posix/main.h"
#include "q415/menu.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "q-415", q415::MenuProgram);
}
