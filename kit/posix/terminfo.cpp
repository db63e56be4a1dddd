#include "kit/posix/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace kit::posix {

bool TerminalCanRepeat() {
  // A failed look-up (unknown TERM, no database) means no.
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return false;
  char* rep = tigetstr(const_cast<char*>("rep"));
  bool ok = rep != nullptr && rep != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return ok;
}

}  // namespace kit::posix
