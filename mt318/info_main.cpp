/*
 * Passes InfoProgram to the shared entry point and returns its result.
 */
#include "kit/posix/main.h"
#include "mt318/info.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "info", mt318::InfoProgram);
}
