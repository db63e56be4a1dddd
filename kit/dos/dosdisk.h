// The disk a program of the suite sees: where "c:\equipos" is on this host
// and, for a run that may touch nothing else, the folder every name must
// stay inside. A program is given its disk when it starts (RunProgram takes
// it from its backend), and every DOS name it uses lands by it.
#pragma once

#include <string>
#include <string_view>

namespace kit {

struct DosDisk {
  std::string suite_dir;    // c:\equipos: the workshop folder
  std::string confine_dir;  // empty: names go where they lead
};

// The host path of a DOS name on `disk`: the suite's mapping (HostPath), or
// under confinement the name kept inside the confinement folder, links on
// the way followed to see that they do not lead out. Returns 0, or the DOS
// code of a name that would leave it.
int ResolveDosName(std::string_view name, const DosDisk& disk, std::string& path);

}  // namespace kit
