// What the terminal database says about the terminal on standard output.
#pragma once

#include <optional>

#include "kit/core/terminfo.h"

namespace kit::posix {

using kit::RepeatReach;
using kit::TerminalTraits;

// What the terminal database says of $TERM: the first description found
// (TerminfoCandidates) that reads; nullopt for no TERM or a name the
// database does not know.
std::optional<TerminalTraits> FindTerminal();

// The same, nothing known when there is no description.
TerminalTraits LookUpTerminal();

// The signs beside the description ($TMUX, $STY, $XTERM_VERSION) of what
// REP may be used for on this terminal.
RepeatReach RepeatOnThisTerminal(const TerminalTraits& traits);

}  // namespace kit::posix
