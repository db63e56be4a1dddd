#include "serve/commands.h"

#include <string_view>

#include "zolan/cli.h"
#include "zolan/out.h"

namespace zolan::serve {
namespace {

// Standard error of a command run for a caller: kept up to a bound.
class BoundedSink final : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    const size_t room = kMaxCommandMessages - std::min(text.size(), kMaxCommandMessages);
    text.append(bytes.substr(0, room));
    return true;
  }
  std::string text;
};

}  // namespace

CommandOutcome RunCommandLine(const std::vector<std::string>& args, int in_fd, int out_fd) {
  std::vector<std::string_view> words(args.begin(), args.end());
  FdSink out(out_fd);
  BoundedSink err;
  Io io{in_fd, out, err};
  CommandOutcome outcome;
  outcome.exit_code = Main(words, io);
  outcome.messages = std::move(err.text);
  return outcome;
}

CommandPool::CommandPool(size_t threads) {
  if (threads == 0) threads = 1;
  for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

CommandPool::~CommandPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void CommandPool::Run(std::vector<std::string> args, int in_fd, int out_fd,
                      std::function<void(CommandOutcome)> done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(args), in_fd, out_fd, std::move(done)});
  }
  wake_.notify_one();
}

void CommandPool::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job.done(RunCommandLine(job.args, job.in_fd, job.out_fd));
  }
}

}  // namespace zolan::serve
