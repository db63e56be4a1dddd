/*
 * Hands MtpresProgram to kit::posix::Main under the name "mtpres".
 */
#include "kit/posix/main.h"
#include "screens/mtpres.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "mtpres", screens::MtpresProgram);
}
