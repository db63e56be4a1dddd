// mtpres: the MT-318 presentation screen, started by the family menu at its
// start; it ends on SPACE.
#pragma once

namespace mt318 {

void MtpresProgram();

}  // namespace mt318
