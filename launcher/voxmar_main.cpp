/*
 * Turns the command line into one of four outcomes: run the suite, print the help, print the
 * version or refuse the argument. Only the suite case leaves the switch and reaches
 * kit::posix::Main, which gets VoxmarProgram as the body to run. The others return first, with 0
 * for help and version and 2 for an unknown argument.
 */
#include <cstdio>
#include <string>

#include "kit/core/charset.h"
#include "kit/core/settings.h"
#include "kit/posix/locale_charset.h"
#include "kit/posix/main.h"
#include "kit/posix/terminal_database.h"
#include "kit/posix/workshop_folder.h"
#include "launcher/help.h"
#include "launcher/voxmar.h"

int main(int argc, char** argv) {
  switch (launcher::ReadArguments(argc, argv)) {
    case launcher::Asked::kSuite:
      break;
    case launcher::Asked::kHelp: {
      std::string error;
      std::string workshop = kit::posix::FindWorkshop(error);
      // An empty path means no workshop was found; the help then shows the reason in parentheses
      // in its place and still ends with 0.
      if (workshop.empty()) workshop = "(" + error + ")";
      const kit::CharsetChoice charset = kit::posix::ChooseCharset();
      const kit::TerminalCharset sent =
          kit::posix::DecideTerminalCharset(charset, kit::posix::LookUpTerminal());
      const std::string help = launcher::VoxmarHelp(
          workshop, kit::posix::ProgramDir(),
          launcher::CharsetText(charset, sent, kit::ReadTerminalDatabase().term));
      std::fputs(kit::EncodeText(help, charset.charset).c_str(), stdout);
      return 0;
    }
    case launcher::Asked::kVersion:
      std::printf("voxmar %s\n", launcher::kVoxmarVersion);
      return 0;
    case launcher::Asked::kUnknown:
      std::fputs(kit::posix::ForTheTerminal(std::string("voxmar: argumento desconocido «") +
                                            argv[1] + "» (véase «voxmar --help»)\n")
                     .c_str(),
                 stderr);
      return 2;
  }
  return kit::posix::Main(argc, argv, "voxmar", launcher::VoxmarProgram);
}
