/*
 * Passes the MainProgram body to kit::posix::Main under the name main.
 */
#include "kit/posix/main.h"

#include "lx27/calculator_screen.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "main", lx27::MainProgram);
}
