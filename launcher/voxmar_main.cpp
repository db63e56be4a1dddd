#include <cstdio>
#include <string>

#include "kit/posix/main.h"
#include "kit/posix/workshop.h"
#include "launcher/help.h"
#include "launcher/voxmar.h"

int main(int argc, char** argv) {
  switch (launcher::ReadArguments(argc, argv)) {
    case launcher::Asked::kSuite:
      break;
    case launcher::Asked::kHelp: {
      std::string error;
      std::string workshop = kit::posix::FindWorkshop(error);
      if (workshop.empty()) workshop = "(" + error + ")";
      std::fputs(launcher::VoxmarHelp(workshop, kit::posix::ProgramDir()).c_str(), stdout);
      return 0;
    }
    case launcher::Asked::kVersion:
      std::printf("voxmar %s\n", launcher::kVoxmarVersion);
      return 0;
    case launcher::Asked::kUnknown:
      std::fprintf(stderr, "voxmar: argumento desconocido «%s» (véase «voxmar --help»)\n", argv[1]);
      return 2;
  }
  return kit::posix::Main(argc, argv, "voxmar", launcher::VoxmarProgram);
}
