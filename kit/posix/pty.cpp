#include "kit/posix/pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit::posix {
namespace {

struct ProcStat {
  char state = '?';
  pid_t ppid = -1;
  pid_t session = -1;
};

// The state, parent and session of process pid from /proc/<pid>/stat;
// session -1 when gone. The command name in parentheses may hold blanks and
// parentheses: the fields are counted from the last ')'.
ProcStat StatOf(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return {};
  buf[n] = '\0';
  const char* p = std::strrchr(buf, ')');
  if (!p) return {};
  ProcStat st;
  int ppid, pgrp, session;
  if (std::sscanf(p + 1, " %c %d %d %d", &st.state, &ppid, &pgrp, &session) != 4) return {};
  st.ppid = ppid;
  st.session = session;
  return st;
}

// Calls f(pid, stat) for every process of session sid.
template <typename F>
void ForEachOfSession(pid_t sid, F f) {
  if (sid <= 1) return;
  DIR* d = ::opendir("/proc");
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const ProcStat st = StatOf(static_cast<pid_t>(pid));
    if (st.session == sid) f(static_cast<pid_t>(pid), st);
  }
  ::closedir(d);
}

}  // namespace

PtyChild StartInPty(const std::string& program, const std::string& cwd,
                    const std::vector<std::string>& env, int pass_fd, int cols, int rows) {
  return StartInPty(std::vector<std::string>{program}, cwd, env, pass_fd, cols, rows);
}

PtyChild StartInPty(const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& env, int pass_fd, int cols, int rows) {
  if (args.empty()) {
    errno = EINVAL;
    return PtyChild{};
  }
  // Built before the fork: the child may not allocate.
  std::vector<std::string> env_store = env;
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_store = args;
  std::vector<char*> argv;
  for (auto& a : arg_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // Every signal stays blocked from before the fork until the child has put
  // back the default handlers: a hang-up that reaches the new terminal's
  // leader early (its master closed at once) would otherwise run the
  // caller's handler in the child, which may write into the caller's own
  // signal pipe and end the caller.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  PtyChild child;
  child.pid = ::forkpty(&child.master, nullptr, nullptr, &ws);
  if (child.pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (pass_fd >= 0) {
      if (pass_fd != 3 && ::dup2(pass_fd, 3) < 0) ::_exit(127);
      ::fcntl(3, F_SETFD, 0);
    }
    ::close_range(pass_fd >= 0 ? 4 : 3, ~0U, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  const int fork_errno = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (child.pid < 0) {
    errno = fork_errno;
    return PtyChild{};
  }
  ::fcntl(child.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(child.master, F_SETFL, ::fcntl(child.master, F_GETFL) | O_NONBLOCK);
  return child;
}

int SignalSession(pid_t sid, int sig) {
  int found = 0;
  ForEachOfSession(sid, [&](pid_t pid, const ProcStat&) {
    if (::kill(pid, sig) == 0) ++found;
  });
  return found;
}

int ReapSession(pid_t sid) {
  int reaped = 0;
  const pid_t self = ::getpid();
  ForEachOfSession(sid, [&](pid_t pid, const ProcStat& st) {
    int status;
    if (st.state == 'Z' && st.ppid == self && ::waitpid(pid, &status, WNOHANG) == pid) ++reaped;
  });
  return reaped;
}

void AdoptOrphans() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

}  // namespace kit::posix
