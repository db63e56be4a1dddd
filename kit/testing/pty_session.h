// Runs a built program in a pseudo-terminal and reads its screen back
// through a terminal emulator, for end-to-end tests of the real terminal
// path: output encoding, key decoding, hand-over between programs.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit::testing {

using namespace std::chrono_literals;

class PtySession {
 public:
  // Starts `program` (a path) with working directory `cwd` in a pseudo-
  // terminal of cols x rows, TERM=xterm-256color, LANG=C.UTF-8 (the
  // locale variables of the tests' own environment left out),
  // ZOLAN_TIME_SCALE=0, ZOLAN_SOUND=off and `cwd` as the workshop folder
  // (ZOLAN_WORKSHOP) unless extra_env ("NAME=value") says otherwise.
  PtySession(const std::string& program, const std::string& cwd,
             std::vector<std::string> extra_env = {}, int cols = 80, int rows = 25);
  // The same with arguments: argv[0] is the program's path.
  PtySession(std::vector<std::string> argv, const std::string& cwd,
             std::vector<std::string> extra_env = {}, int cols = 80, int rows = 25);
  ~PtySession();  // kills the program if it still runs

  // The emulator reads the program's output as a terminal set to ISO-8859-1
  // does, one character a byte (Output() keeps the bytes as they came).
  void ReadAsLatin1() { latin1_ = true; }

  void Send(std::string_view bytes);
  // Reads output until the screen shows `utf8_text` somewhere; false on timeout.
  bool WaitFor(std::string_view utf8_text, std::chrono::milliseconds timeout = 5s);
  // Reads output until none arrives for `quiet`.
  void Settle(std::chrono::milliseconds quiet = 150ms);
  // Waits for the program to end; returns its wait status, or -1 on timeout.
  int WaitExit(std::chrono::milliseconds timeout = 5s);
  bool Exited() const { return exited_; }

  std::string Line(int y) const;  // 1-based, 80 columns, UTF-8
  std::string ScreenText() const;
  // The PC attribute the emulator shows at (x, y): ANSI colours mapped back
  // to PC numbers, blink as bit 7; -1 for the terminal's default colours.
  int AttrAt(int x, int y) const;
  std::pair<int, int> Cursor() const;  // 1-based
  // The terminal's mode as the program left it (or has it now).
  struct termios Mode() const;
  size_t BytesReceived() const { return received_; }
  const std::string& Output() const { return output_; }  // every byte received
  void ClearOutput() { output_.clear(); }
  pid_t pid() const { return pid_; }
  void Resize(int cols, int rows);

  // Every process still alive in the terminal's session (the program and
  // all it started), the session leader first.
  std::vector<pid_t> SessionProcesses() const;
  // What the program left changed in the terminal, empty when nothing: the
  // line discipline against a fresh terminal's, a hidden cursor, the
  // alternate screen, autowrap off, colours or attributes still set.
  std::string TerminalChanges() const;

 private:
  bool Pump(int timeout_ms);
  void TrackModes(std::string_view bytes);
  struct Emulator;
  std::unique_ptr<Emulator> vt_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  size_t received_ = 0;
  std::string output_;
  int cols_, rows_;
  bool autowrap_ = true;
  bool latin1_ = false;
  std::string mode_tail_;  // end of the last read, for sequences split across reads
};

// Processes that are children of `parent` (from /proc).
std::vector<pid_t> ChildProcesses(pid_t parent);
// The state /proc shows for a process ('S' sleeping, 'T' stopped, ...), 0
// when there is none.
char ProcessState(pid_t pid);

}  // namespace kit::testing
