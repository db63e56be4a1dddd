/*
 * Starts SystemProgram as "system" through the kit's POSIX main.
 */
#include "kit/posix/main.h"
#include "standins/system.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "system", standins::SystemProgram);
}
