/*
 * Passes the KivraProgram body to kit::posix::Main under the name kivra.
 */
#include "kit/posix/main.h"
#include "lx27/kivra.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "kivra", lx27::KivraProgram);
}
