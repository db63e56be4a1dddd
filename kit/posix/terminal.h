// The terminal on standard input and output: its mode, its size, whole
// writes, and the sequences that give it back in a state others rely on.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>
#include <utility>

#include "kit/core/screen.h"

namespace kit::posix {

// What the suite writes to put the terminal back, in one place. Every one
// starts with SGR 0, the terminal's own colours again; then, as each case
// needs it: "\x1b[?7h" autowrap on, "\x1b[?25h" the cursor shown,
// "\x1b[?1049l" out of the alternate screen, "\x1b[r" no scrolling region,
// "\x1b[H\x1b[2J" home and clear. Their lengths come from the literals.
namespace restore {

// Before an outside interpreter starts, and at the end of a program that
// started the run: colours and cursor, the picture left as it is.
inline constexpr std::string_view kPlain = "\x1b[0m\x1b[?25h";

// From a fatal signal's handler, the last thing the program writes.
inline constexpr std::string_view kAfterCrash = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";

// Handing the terminal to the shell in mid-run (a stop, an end by a signal):
// followed by the cursor on the bottom line and a new line
// (TerminalBackend::GiveTerminalBack), so the prompt goes below the picture.
inline constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?7h\x1b[?25h";

// After an outside program, or a child of ours that died: whatever it left
// on (the alternate screen, a scrolling region, no autowrap, no cursor) off.
inline constexpr std::string_view kAfterOutsider = "\x1b[0m\x1b[?1049l\x1b[r\x1b[?7h\x1b[?25h";

// Before the notice of a terminal too small for the screen: a clear page.
inline constexpr std::string_view kClearPage = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace restore

// Sets the terminal mode once the output written so far has gone out,
// retrying when a signal interrupts it.
bool SetMode(const struct termios& mode);

// The mode the run found, kept in the shared screen for every program of
// the run: stored by the one that starts it (`mode` null: it found none),
// and set again before the terminal goes to the shell or an outside program.
void KeepRunMode(SharedScreen& screen, const struct termios* mode);
void SetRunMode(const SharedScreen& screen);

// Raw mode, no echo, no signals from keys (Ctrl-C arrives as byte 3), from
// the mode the terminal was found in; every other flag as it was found. Off:
//   input   IGNBRK BRKINT  a break is neither dropped nor a SIGINT: a NUL byte
//           PARMRK         a byte 0xFF comes once, not doubled as a mark
//           ISTRIP         8-bit bytes stay whole (UTF-8, Latin-1 letters)
//           INLCR IGNCR ICRNL
//                          Enter is CR (13) as the PC's keyboard gave it,
//                          never turned into or mixed up with LF
//           IXON IXOFF     Ctrl-S and Ctrl-Q are keys, not flow control
//   output  OPOST          bytes go out as written: LF is not made CR LF
//   local   ECHO ECHONL    what is typed is not shown: the program draws it
//           ICANON         bytes come at once, not a line at a time
//           ISIG           Ctrl-C, Ctrl-\ and Ctrl-Z are keys (3, 28, 26),
//                          not SIGINT, SIGQUIT and SIGTSTP
//           IEXTEN         Ctrl-V and Ctrl-O are keys, not the line
//                          discipline's literal-next and discard
//   control CSIZE PARENB   eight data bits (CS8 on), no parity
// and a read returns as soon as one byte is there (VMIN 1), with no timer
// between bytes (VTIME 0): reads block, never poll.
struct termios RawMode(const struct termios& found);

// Writes everything (waiting while the terminal takes no more); false once
// the terminal is gone.
bool WriteAll(int fd, const char* p, size_t n);
inline bool WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size());
}

// Columns and lines of the terminal on standard output; 0, 0 when it does
// not say.
std::pair<int, int> QuerySize();

}  // namespace kit::posix
