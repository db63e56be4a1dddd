/*
 * Hands InverseProgram to kit::posix::Main under the name "inverse".
 */
#include "kit/posix/main.h"
#include "standins/inverse.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "inverse", standins::InverseProgram);
}
