// qscr: the Q-415 presentation screen, started by the family menu at its
// start; it ends on ENTER.
#pragma once

namespace screens {

void QscrProgram();

}  // namespace screens
