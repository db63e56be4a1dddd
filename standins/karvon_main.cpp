/*
 * Starts KarvonMenuProgram as "karvon" through the kit's POSIX main.
 */
#include "kit/posix/main.h"
#include "standins/karvon.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "karvon", standins::KarvonMenuProgram);
}
