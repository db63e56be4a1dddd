/*
 * Hands CalculoProgram to the kit's POSIX launcher under the name calculo.
 */
#include "kit/posix/main.h"
#include "mt318/calculo.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "calculo", mt318::CalculoProgram);
}
