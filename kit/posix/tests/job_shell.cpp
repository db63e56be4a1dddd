// A shell cut down to job control, for the tests: runs its argument as a job
// in the terminal's foreground, as an interactive shell does. When the job
// stops it takes the terminal back, writes "[detenido]" and a prompt, and on
// the line "fg" hands the terminal to the job again and continues it. Ends
// as the job ended; with --stay it lives on as a login shell does: it takes
// the terminal back, writes "[terminado]" and a prompt, and the line "otra"
// runs the program again as a new job.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

pid_t StartJob(const char* program) {
  const pid_t job = ::fork();
  if (job < 0) return -1;
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(sig, SIG_DFL);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  return job;
}

void Say(const char* text) {
  (void)!::write(STDOUT_FILENO, text, std::strlen(text));
}

// Reads lines until one starts with `word`; false at the terminal's end.
bool WaitForLine(const char* word) {
  char line[256];
  ssize_t n;
  while ((n = ::read(STDIN_FILENO, line, sizeof line - 1)) > 0) {
    line[n] = '\0';
    if (std::strncmp(line, word, std::strlen(word)) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stay = argc == 3 && std::strcmp(argv[1], "--stay") == 0;
  if (argc != 2 && !stay) {
    std::fprintf(stderr, "uso: %s [--stay] PROGRAMA\n", argv[0]);
    return 2;
  }
  const char* program = argv[argc - 1];
  // As shells do: a shell in the background of its own terminal is not stopped.
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) ::signal(sig, SIG_IGN);
  pid_t job = StartJob(program);
  if (job < 0) return 2;
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) return 2;
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    if (WIFSTOPPED(status)) {
      Say("[detenido]\r\n$ ");
      if (!WaitForLine("fg")) return 2;
      ::tcsetpgrp(STDIN_FILENO, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    if (stay) {
      Say("[terminado]\r\n$ ");
      if (!WaitForLine("otra")) return 0;
      job = StartJob(program);
      if (job < 0) return 2;
      continue;
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
    }
    return WEXITSTATUS(status);
  }
}
