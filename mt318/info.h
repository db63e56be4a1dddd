// info: the MT-318 menu's "Info del Equipo", the credits of the software
// house; it ends on SPACE.
#pragma once

namespace mt318 {

void InfoProgram();

}  // namespace mt318
