/*
 * Hands InverseProgram to the shared Main under the name "inverse" and returns its exit status.
 */
#include "kit/posix/main.h"
#include "mt318/inverse.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "inverse", mt318::InverseProgram);
}
