/*
 * Hands MenuProgram to the kit's POSIX launcher under the name mt-318.
 */
#include "kit/posix/main.h"
#include "mt318/menu.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "mt-318", mt318::MenuProgram);
}
