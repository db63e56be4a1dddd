// The running program: how it is run on a backend, how it ends (Halt, a
// run-time error) and the exit procedures that run at its end. The console
// (kit/dos/console.h) and the DOS files (kit/dos/files.h) end a program through it.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/backend.h"

namespace kit {

[[noreturn]] void Halt(int exit_code = 0);
[[noreturn]] void RunError(int code);

// Exit procedures chain as a list: a procedure installs itself by saving the
// current ExitProc() and storing its own; at the end of the program each one
// in force is taken out and called until none is left.
using ExitProcedure = void (*)();
ExitProcedure& ExitProc();
int& ExitCode();         // the exit code the program ends with
bool& RunErrorRaised();  // the end is caused by a run-time error

// The backend of the current program, for the kit's own layers.
Backend& CurrentBackend();

// Runs one program body on a backend: sets up the program's own state (window,
// attributes from the cell under the cursor, break check on, the disk its
// names land on), runs the body, then the exit procedures, and returns the
// exit code. Halt, RunError and the end of the body all come back here.
// Programs started by a headless backend run nested this way.
int RunProgram(Backend& backend, std::string_view name, void (*body)());

// Name of the running program, as RunProgram was told.
const std::string& ProgramName();

}  // namespace kit
