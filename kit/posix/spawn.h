// Starting another program from a program of the suite and waiting for it,
// with job control: the child holds the terminal while it runs, signals for
// this program are passed on to it, and a stop of the run is followed.
#pragma once

#include <functional>
#include <string>

namespace kit::posix {

struct SpawnRequest {
  std::string path;  // the file to run
  std::string name;  // its argv[0]
  // A program of the suite gets the screen segment's descriptor (in the
  // environment and open); an outside one gets nothing of the suite's.
  bool ours = false;
  int screen_fd = -1;
  // Called when the user stops the run while a program of ours runs: the
  // terminal goes back to the shell before the whole run stops.
  std::function<void()> give_terminal_back;
};

// Starts the program and waits for it to end. Returns 0, or the DOS code why
// it could not start (2 not found, 5 not executable, 4 no process); `status`
// is its wait status. A program not started because an end was asked for
// before (g_terminate_signal) returns 0: the caller ends.
int Spawn(const SpawnRequest& request, int& status);

}  // namespace kit::posix
