/*
 * Hands DiodosProgram to kit::posix::Main under the name "diodos".
 */
#include "kit/posix/main.h"
#include "standins/diodos.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "diodos", standins::DiodosProgram);
}
