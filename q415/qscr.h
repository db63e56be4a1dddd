// qscr: the Q-415 presentation screen, started by the family menu at its
// start; it ends on ENTER.
#pragma once

namespace q415 {

void QscrProgram();

}  // namespace q415
