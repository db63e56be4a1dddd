/*
 * Passes DiodosProgram to the shared entry point and returns its result.
 */
#include "kit/posix/main.h"
#include "mt318/diodos.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "diodos", mt318::DiodosProgram);
}
