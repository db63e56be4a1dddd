// What the terminal database says about the terminal on standard output.
#pragma once

namespace kit::posix {

struct TerminalTraits {
  bool can_repeat = false;       // REP, "rep"
  bool pending_wrap = false;     // "xenl": writing the last column leaves the cursor there
  bool erase_in_colour = false;  // "bce": a clear takes the current background
};

// What the terminal database says of $TERM; nothing known when it has no entry.
TerminalTraits LookUpTerminal();

}  // namespace kit::posix
