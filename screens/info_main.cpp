/*
 * Runs InfoProgram under the name info and returns its exit code.
 */
#include "kit/posix/main.h"
#include "screens/info.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "info", screens::InfoProgram);
}
