// Where a program of the suite finds the other programs and where it keeps
// the user's files, on this host.
#pragma once

#include <string>

namespace kit::posix {

// The folder of this program's own file, symbolic links followed: the suite's
// program folder, the only place its programs are started from.
std::string ProgramDir();

// The workshop folder this program is to run in (kit/core/workshop.h), not yet
// created; empty, with `error` saying why, when there is none.
std::string FindWorkshop(std::string& error);

// Makes the workshop folder the current directory, creating it first when it
// is missing (mode 0700, as its missing parents). Returns its path, or empty
// with `error` saying why.
std::string EnterWorkshop(std::string& error);

}  // namespace kit::posix
