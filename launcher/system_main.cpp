/*
 * Runs the system information screen as a program, with the POSIX host reader.
 */
#include "kit/posix/host_facts.h"
#include "kit/posix/main.h"
#include "launcher/system.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "system",
                          [] { launcher::SystemProgram(kit::posix::ReadHostFacts); });
}
