// The run-time error screen the calculators install: a run-time error (a
// badly typed number, a file error, a division by zero) ends the program
// through a full-screen notice that waits for ENTER, and the program then
// ends quietly with exit code 0.
#pragma once

namespace kit {

// Saves the exit procedure in force and puts the error screen in its place.
void InstallErrorScreen();

}  // namespace kit
