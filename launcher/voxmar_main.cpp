#include <cstdio>
#include <string>

#include "kit/posix/main.h"
#include "kit/posix/workshop.h"
#include "launcher/help.h"
#include "launcher/voxmar.h"

int main(int argc, char** argv) {
  if (argc > 1 && launcher::AsksForHelp(argv[1])) {
    std::string error;
    std::string workshop = kit::posix::FindWorkshop(error);
    if (workshop.empty()) workshop = "(" + error + ")";
    std::fputs(launcher::VoxmarHelp(workshop, kit::posix::ProgramDir()).c_str(), stdout);
    return 0;
  }
  return kit::posix::Main(argc, argv, "voxmar", launcher::VoxmarProgram);
}
