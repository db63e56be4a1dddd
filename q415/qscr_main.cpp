/*
 * Runs the presentation screen as a program named qscr.
 */
#include "kit/posix/main.h"
#include "q415/qscr.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "qscr", q415::QscrProgram);
}
