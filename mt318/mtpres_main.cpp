/*
 * Hands MtpresProgram to the shared Main under the name "mtpres" and returns its exit status.
 */
#include "kit/posix/main.h"
#include "mt318/mtpres.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "mtpres", mt318::MtpresProgram);
}
