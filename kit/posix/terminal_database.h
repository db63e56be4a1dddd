// What the terminal database says about the terminal on standard output.
#pragma once

#include "kit/core/terminfo.h"

namespace kit::posix {

using kit::TerminalTraits;

// What the terminal database says of $TERM: the first description found
// (TerminfoCandidates) that reads; nothing known when there is none.
TerminalTraits LookUpTerminal();

}  // namespace kit::posix
