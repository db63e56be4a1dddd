/*
 * Passes the family menu to the kit's runner for execution.
 */
#include "kit/posix/main.h"
#include "lx27/menu.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "lx-27", lx27::Lx27Program);
}
