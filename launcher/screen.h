// screen: the opening screen the launcher shows once at its start. It draws
// the suite's presentation and waits for any key; what it leaves on the
// screen stays as the background of the launcher's first menu.
#pragma once

namespace launcher {

void ScreenProgram();

}  // namespace launcher
