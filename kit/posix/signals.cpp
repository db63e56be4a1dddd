#include "kit/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "kit/core/charset.h"
#include "kit/posix/terminal.h"

namespace kit::posix {

volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_interrupted = 0;
volatile sig_atomic_t g_terminate_signal = 0;
volatile sig_atomic_t g_stop_requested = 0;
volatile sig_atomic_t g_stop_sender = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_waiting_for_child = 0;

namespace {

int g_signal_pipe[2] = {-1, -1};

// For fatal signals: everything the handler needs, prepared in advance.
SharedScreen* g_fatal_screen = nullptr;
struct termios g_fatal_mode;
bool g_fatal_has_mode = false;
// Out of the alternate character set, should the program die inside it.
char g_fatal_leave[32];
size_t g_fatal_leave_size = 0;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT};

void OnSignal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  // si_code <= 0: sent by a process (kill, sigqueue, tgkill), which si_pid names.
  const bool from_process = info != nullptr && info->si_code <= 0;
  switch (sig) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGINT:
      g_interrupted = 1;
      break;
    case SIGTSTP:
      g_stop_requested = 1;
      g_stop_sender = from_process ? info->si_pid : 0;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    case SIGQUIT:
      // Ctrl-\ typed to an interpreter of ours in normal mode reaches its
      // whole process group, us too: it is the interpreter's.
      if (g_waiting_for_child && !from_process) break;
      g_terminate_signal = sig;
      break;
    default:
      g_terminate_signal = sig;
  }
  char b = static_cast<char>(sig);
  if (g_signal_pipe[1] >= 0) (void)!::write(g_signal_pipe[1], &b, 1);
  errno = saved;
}

void OnFatalSignal(int sig) {
  if (g_fatal_has_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_fatal_mode);
  if (g_fatal_leave_size) (void)!::write(STDOUT_FILENO, g_fatal_leave, g_fatal_leave_size);
  (void)!::write(STDOUT_FILENO, restore::kAfterCrash.data(), restore::kAfterCrash.size());
  if (g_fatal_screen) g_fatal_screen->shown_valid = 0;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int SignalPipe() {
  return g_signal_pipe[0];
}

bool OpenSignalPipe() {
  return ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void PrepareFatalRestore(SharedScreen* screen, const struct termios* found_mode) {
  g_fatal_screen = screen;
  g_fatal_has_mode = found_mode != nullptr;
  if (found_mode) g_fatal_mode = *found_mode;
  g_fatal_leave_size = 0;
  if (screen) {
    const GlyphTable glyphs(screen->charset);
    const std::string_view leave = glyphs.LeaveAlternate();
    if (leave.size() <= sizeof g_fatal_leave) {
      std::copy(leave.begin(), leave.end(), g_fatal_leave);
      g_fatal_leave_size = leave.size();
    }
  }
}

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocking call must wake up
  for (int sig : kHandledSignals) ::sigaction(sig, &sa, nullptr);
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kFatalSignals) ::sigaction(sig, &fatal, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit is a write error to report, not an end.
  ::signal(SIGXFSZ, SIG_IGN);
}

void DefaultSignalHandlers() {
  for (int sig : kHandledSignals) ::signal(sig, SIG_DFL);
  for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
}

void DrainSignalPipe() {
  char buf[64];
  while (::read(g_signal_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool StopCameFromTheRun() {
  const pid_t sender = g_stop_sender;
  return sender > 0 && ::getpgid(sender) == ::getpgrp();
}

void StopLikeAJob(bool whole_run) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &old);
  if (whole_run)
    ::kill(0, SIGTSTP);  // the run's other programs stop through their handlers
  else
    ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &old, nullptr);
  g_stop_requested = 0;
}

}  // namespace kit::posix
