// What the terminal database says about the terminal on standard output.
#pragma once

#include "kit/core/terminfo.h"

namespace kit::posix {

using kit::RepeatReach;
using kit::TerminalTraits;

// What the terminal database says of $TERM: the first description found
// (TerminfoCandidates) that reads; nothing known when there is none.
TerminalTraits LookUpTerminal();

// Whether $TERM has a description at all; false for no TERM or a name the
// database does not know.
bool TerminalKnown();

// The signs beside the description ($TMUX, $STY, $XTERM_VERSION) of what
// REP may be used for on this terminal.
RepeatReach RepeatOnThisTerminal(const TerminalTraits& traits);

}  // namespace kit::posix
