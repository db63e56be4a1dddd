// The command line's own code run inside the server, for the plan
// workbench's API: a few worker threads, so that a long plan never holds
// up the consoles, which the server's one thread drives.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolan::serve {

struct CommandOutcome {
  int exit_code = 0;
  std::string messages;  // what the command wrote to standard error
};

class CommandPool {
 public:
  // `threads` workers (at least one).
  explicit CommandPool(size_t threads);
  ~CommandPool();  // the queued commands are dropped; the running ones end first
  CommandPool(const CommandPool&) = delete;
  CommandPool& operator=(const CommandPool&) = delete;

  // Runs `zolan args...` with standard input read from in_fd and standard
  // output written to out_fd (both stay open: the caller's); `done` is then
  // called on the worker's thread.
  void Run(std::vector<std::string> args, int in_fd, int out_fd,
           std::function<void(CommandOutcome)> done);

 private:
  struct Job {
    std::vector<std::string> args;
    int in_fd, out_fd;
    std::function<void(CommandOutcome)> done;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The messages a command may leave on standard error that are kept.
inline constexpr size_t kMaxCommandMessages = 64 * 1024;

// Runs one command as zolan's main does, on the calling thread.
CommandOutcome RunCommandLine(const std::vector<std::string>& args, int in_fd, int out_fd);

}  // namespace zolan::serve
