/*
 * Reads three capabilities through curses, then frees the entry it loaded.
 */
#include "kit/posix/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace kit::posix {

TerminalTraits LookUpTerminal() {
  TerminalTraits t;
  int err = 0;
  // With &err given, a failure returns here; with null, setupterm would print and exit.
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return t;
  char* rep = tigetstr(const_cast<char*>("rep"));
  t.can_repeat = rep != nullptr && rep != reinterpret_cast<char*>(-1);
  t.pending_wrap = tigetflag(const_cast<char*>("xenl")) > 0;
  t.erase_in_colour = tigetflag(const_cast<char*>("bce")) > 0;
  del_curterm(cur_term);
  return t;
}

}  // namespace kit::posix
