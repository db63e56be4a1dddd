// What the terminal database says about the terminal on standard output.
#pragma once

namespace kit::posix {

// True when the terminal can repeat the last character (REP, "rep").
bool TerminalCanRepeat();

}  // namespace kit::posix
