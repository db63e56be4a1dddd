// Entry of every program of the suite on a Linux terminal.
#pragma once

namespace kit::posix {

// Checks the terminal (at least 80x25), joins the run's shared screen (or
// starts a run: the terminal is cleared), takes the terminal into raw mode,
// runs the program body and gives the terminal back as it was found, on every
// way out. Returns the process exit code.
int Main(int argc, char** argv, const char* program_name, void (*body)());

}  // namespace kit::posix
