#include "karvon/menu.h"
#include "kit/posix/main.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "karvon", karvon::KarvonMenuProgram);
}
