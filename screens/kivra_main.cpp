/*
 * Hands KivraProgram to kit::posix::Main under the name "kivra".
 */
#include "kit/posix/main.h"
#include "screens/kivra.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "kivra", screens::KivraProgram);
}
