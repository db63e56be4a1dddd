// Running another program of the suite in place of this one.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kit::posix {

// Replaces this process with the program `name` of the suite's program
// folder (ProgramDir: never one found on PATH or in the current
// directory), `args` after its name and this process's environment, so
// that its exit code, its output and the signals sent to this process are
// all its own. Returns only when it could not be started: the errno why,
// with `path` the file it tried.
int ExecSuiteProgram(std::string_view name, std::span<const std::string_view> args,
                     std::string& path);

}  // namespace kit::posix
