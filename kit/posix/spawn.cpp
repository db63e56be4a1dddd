#include "kit/posix/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "kit/core/doserror.h"
#include "kit/core/settings.h"
#include "kit/posix/screen_segment.h"
#include "kit/posix/signals.h"

extern char** environ;

namespace kit::posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a child that was passed SIGTERM, SIGHUP or SIGQUIT gets to end
// before it is killed.
constexpr auto kChildGrace = std::chrono::seconds{2};

// Environment for the child: ours get the screen segment's descriptor,
// outside programs nothing of the suite's.
std::vector<std::string> ChildEnvironment(const SpawnRequest& r) {
  std::vector<std::string> env;
  const size_t n = std::strlen(kScreenFdVariable);
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kScreenFdVariable, n) != 0 || (*e)[n] != '=') env.emplace_back(*e);
  if (r.ours) env.push_back(std::string(kScreenFdVariable) + "=" + std::to_string(r.screen_fd));
  return env;
}

// Whether the process group still has a member.
bool GroupAlive(pid_t group) {
  return ::kill(-group, 0) == 0 || errno != ESRCH;
}

// An interactive shell makes its own process group the terminal's
// foreground and gives it back when it exits; killed, it leaves the
// foreground to a group that is gone, and every read of ours would fail as
// if the terminal had vanished. Take it back, but only from a group that is
// gone: while one that is alive holds it (a job the killed shell left
// running, or the user's own shell once the run is in the background) it is
// theirs, and this waits until the group is gone or gives the terminal back
// itself. A program that is ending takes nothing.
void ReclaimForeground() {
  const pid_t own = ::getpgrp();
  for (;;) {
    const pid_t holder = ::tcgetpgrp(STDIN_FILENO);
    if (holder == own || holder <= 0 || g_terminate_signal) return;
    if (!GroupAlive(holder)) break;
    // Nothing tells when a group ends or hands the terminal over: look
    // again now and then, waking at once for a signal.
    pollfd wake{SignalPipe(), POLLIN, 0};
    if (::poll(&wake, 1, 200) > 0) DrainSignalPipe();
  }
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  (void)::tcsetpgrp(STDIN_FILENO, own);
  ::sigaction(SIGTTOU, &old, nullptr);
}

// Waits for the child to end. The child holds the terminal, so a SIGTERM,
// SIGHUP or SIGQUIT for this program is passed on to it first; one that
// has not ended after kChildGrace is killed. A stop of the run is followed
// as the active program follows it, except while an outside interpreter
// runs: its jobs are its own business.
void WaitForChild(pid_t pid, const SpawnRequest& r, int& status) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int passed_on = 0;
  Clock::time_point kill_at{};
  for (;;) {
    if (g_terminate_signal && !passed_on) {
      passed_on = g_terminate_signal;
      ::kill(pid, passed_on);
      kill_at = Clock::now() + kChildGrace;
    }
    if (g_stop_requested) {
      if (StopCameFromTheRun()) {
        StopLikeAJob(/*whole_run=*/false);
      } else if (r.ours) {
        if (r.give_terminal_back) r.give_terminal_back();
        StopLikeAJob(/*whole_run=*/true);
      }
      g_stop_requested = 0;
    }
    g_continued = 0;  // the child that holds the terminal takes it back
    if (pidfd < 0) {
      // No process descriptors (an old kernel): a signal interrupts the wait.
      if (::waitpid(pid, &status, 0) == pid) return;
      if (errno != EINTR) return;
      continue;
    }
    int timeout = -1;
    if (passed_on > 0) {
      const auto left = std::chrono::duration_cast<milliseconds>(kill_at - Clock::now());
      timeout = static_cast<int>(std::max<long>(0, left.count()));
    }
    pollfd fds[2] = {{pidfd, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout);
    if (n < 0 && errno != EINTR) break;
    if (n > 0 && fds[1].revents) DrainSignalPipe();
    if (n > 0 && fds[0].revents) break;
    if (n == 0 && passed_on > 0) {
      ::kill(pid, SIGKILL);
      passed_on = -1;
    }
  }
  ::close(pidfd);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int Spawn(const SpawnRequest& r, int& status) {
  std::vector<std::string> env_store = ChildEnvironment(r);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = r.name;
  char* argv[] = {arg0.data(), nullptr};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return dos::kTooManyOpenFiles;
  // While a child runs, keyboard signals belong to it (a shell in normal
  // mode gets Ctrl-C; so would we, as its process group). Ctrl-\\ is told
  // apart from a SIGQUIT sent to us in the signal handler.
  struct sigaction ignore {
  }, old_int{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  g_waiting_for_child = 1;

  const bool foreground = ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
  // Signals wait while the child is made: one for us arrives once its pid
  // is known and is passed on; one sent to the child before its exec meets
  // the default handlers, not a copy of ours.
  sigset_t all, old_mask;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old_mask);
  const pid_t parent = ::getpid();
  // An end asked for before the start: the child is not started at all.
  pid_t pid = g_terminate_signal ? -2 : ::fork();
  if (pid == 0) {
    ::close(report[0]);
    DefaultSignalHandlers();
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    // A program of ours ends with the one that started it, as a hang-up
    // ends it: a parent killed outright (SIGKILL) would leave it reading
    // keys from a terminal that is the shell's again, holding its markers.
    if (r.ours) {
      ::prctl(PR_SET_PDEATHSIG, SIGHUP);
      if (::getppid() != parent) ::raise(SIGHUP);  // it died before the request
    }
    if (r.ours) ::fcntl(r.screen_fd, F_SETFD, 0);
    ::execve(r.path.c_str(), argv, envp.data());
    int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  ::close(report[1]);
  int code = 0;
  if (pid == -2) {
    // The caller ends the program.
  } else if (pid < 0) {
    code = dos::kTooManyOpenFiles;
  } else {
    int err = 0;
    ssize_t got;
    do {
      got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof err) code = err == ENOENT ? dos::kFileNotFound : dos::kAccessDenied;
    WaitForChild(pid, r, status);
    if (foreground) ReclaimForeground();
  }
  ::close(report[0]);
  g_waiting_for_child = 0;
  ::sigaction(SIGINT, &old_int, nullptr);
  return code;
}

}  // namespace kit::posix
