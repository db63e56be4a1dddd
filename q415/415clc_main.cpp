/*
 * Passes the command line and Clc415Program to the kit's Main.
 */
#include "kit/posix/main.h"
#include "q415/clc.h"

int main(int argc, char** argv) {
  return kit::posix::Main(argc, argv, "415clc", q415::Clc415Program);
}
