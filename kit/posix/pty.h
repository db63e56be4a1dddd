// Programs of the suite on a pseudo-terminal of their own, for a server
// that runs the suite for someone who is not at this machine's terminal,
// and for the tests that run the built programs as a user does
// (kit/testing/pty_session.h).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kit::posix {

struct PtyChild {
  pid_t pid = -1;   // also the id of its session and process group
  int master = -1;  // the terminal's other side, non-blocking, close-on-exec
};

// Starts the program argv[0] (its path) with the arguments after it as the
// leader of a new session on a new pseudo-terminal of cols x rows, in
// directory cwd, with exactly the environment env ("NAME=value"), every
// signal at its default and none blocked. `pass_fd`, unless -1, is open in
// the program as descriptor 3; no other descriptor of the caller is.
// Returns pid -1 (errno set) when no terminal or process could be had; a
// program that cannot be started ends at once with exit code 127.
PtyChild StartInPty(const std::vector<std::string>& argv, const std::string& cwd,
                    const std::vector<std::string>& env, int pass_fd, int cols, int rows);
// The same for a program without arguments.
PtyChild StartInPty(const std::string& program, const std::string& cwd,
                    const std::vector<std::string>& env, int pass_fd, int cols, int rows);

// Sends sig to every process of session sid (those that moved to process
// groups of their own, a shell's jobs, included); returns how many it found.
int SignalSession(pid_t sid, int sig);

// Waits for every ended process of session sid that is a child of the
// caller (its leader, and any descendant adopted after its parent ended),
// so none is left a zombie; children of the caller outside the session are
// left alone. Returns how many it reaped.
int ReapSession(pid_t sid);

// Makes the calling process the parent of every descendant that loses its
// own parent, so none is left to run unseen and each can be reaped.
void AdoptOrphans();

}  // namespace kit::posix
