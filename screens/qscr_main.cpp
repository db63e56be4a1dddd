/*
 * Hands QscrProgram to kit::posix::Main under the name "qscr".
 */
#include "kit/posix/main.h"
#include "screens/qscr.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "qscr", screens::QscrProgram);
}
