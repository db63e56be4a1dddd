// The terminal's character set as this process's environment gives it: the
// locale (LC_ALL, LC_CTYPE, LANG) and the terminal type (TERM).
#pragma once

#include <string>
#include <string_view>

#include "kit/core/charset.h"
#include "kit/core/terminfo.h"

namespace kit::posix {

// The set the locale names; a name without a codeset is looked up in the C
// library's locale database, which is left as it was (the "C" locale).
CharsetChoice ChooseCharset();

// How a run on this terminal sends its screen, for the terminal described
// by `traits` (LookUpTerminal).
TerminalCharset DecideTerminalCharset(const CharsetChoice& choice, const TerminalTraits& traits);

// UTF-8 text (a message, the help) as this terminal shows it.
std::string ForTheTerminal(std::string_view utf8);

}  // namespace kit::posix
