// A shell cut down to job control, for the tests: runs its argument as a job
// in the terminal's foreground, as an interactive shell does. When the job
// stops it takes the terminal back, writes "[detenido]" and a prompt, and on
// the line "fg" hands the terminal to the job again and continues it. Ends
// as the job ended.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s PROGRAMA\n", argv[0]);
    return 2;
  }
  // As shells do: a shell in the background of its own terminal is not stopped.
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(sig, SIG_IGN);
  const pid_t job = ::fork();
  if (job < 0) return 2;
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(sig, SIG_DFL);
    ::execl(argv[1], argv[1], static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      static const char kStopped[] = "[detenido]\r\n$ ";
      (void)!::write(STDOUT_FILENO, kStopped, sizeof kStopped - 1);
      char line[256];
      ssize_t n;
      while ((n = ::read(STDIN_FILENO, line, sizeof line - 1)) > 0) {
        line[n] = '\0';
        if (std::strncmp(line, "fg", 2) == 0) break;
      }
      if (n <= 0) return 2;
      ::tcsetpgrp(STDIN_FILENO, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
    }
    return WEXITSTATUS(status);
  }
}
