// The signals of a program of the suite. The handlers only set the flags
// below and write a byte to the signal pipe, so that a blocking poll wakes
// up; the program acts on the flags between its own calls.
#pragma once

#include <signal.h>
#include <termios.h>

#include "kit/core/screen.h"

namespace kit::posix {

// Written by the handlers, cleared by whoever acts on them.
extern volatile sig_atomic_t g_resized;           // SIGWINCH
extern volatile sig_atomic_t g_interrupted;       // SIGINT
extern volatile sig_atomic_t g_terminate_signal;  // SIGTERM, SIGHUP, SIGQUIT: the one to end by
extern volatile sig_atomic_t g_stop_requested;    // SIGTSTP
extern volatile sig_atomic_t g_stop_sender;       // its sender's pid; 0 when the kernel sent it
extern volatile sig_atomic_t g_continued;         // SIGCONT
// Set while a child holds the terminal: a Ctrl-\ typed to it is its own.
extern volatile sig_atomic_t g_waiting_for_child;

// Readable whenever a handled signal has arrived (DrainSignalPipe empties it).
int SignalPipe();

// Thrown out of a console call when the program must end now (SIGTERM,
// SIGHUP, SIGQUIT, the terminal gone); Main restores the terminal and
// re-raises.
struct Terminated {
  int signal;
};

// Makes the signal pipe (close-on-exec, non-blocking); false with errno set.
bool OpenSignalPipe();

// What a fatal signal (SIGSEGV and its kind) puts back before the program
// dies: the terminal mode it found, when it found one, and the mark that the
// screen must be repainted by whoever draws next. `screen` null: nothing.
void PrepareFatalRestore(SharedScreen* screen, const struct termios* found_mode);

// The handlers of the suite for every signal it serves, and the default ones
// again (for a child before it runs another program, and on the way out).
void InstallSignalHandlers();
void DefaultSignalHandlers();

void DrainSignalPipe();

// A stop sent by a program of this run (one that stops the whole run) is
// followed; one from anywhere else is the user's, for the whole run.
bool StopCameFromTheRun();

// Stops this process as SIGTSTP does by default; returns when continued.
// whole_run: the run's other programs are stopped too, through their own
// handlers. In a process group no shell could resume, the kernel drops the
// stop and this returns at once.
void StopLikeAJob(bool whole_run);

}  // namespace kit::posix
