// Files zolan reads and writes. Output to a file is written beside it under a
// temporary name and renamed over it only once complete and on disk, so a
// file that existed is never left half written; through a link, the file it
// points to is replaced. A device or a pipe is written to directly. The
// rename gives the name a new file: other hard links to the old one keep the
// old content (other_names() says how many there were, for a notice).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "zolan/out.h"

namespace zolan {

class AtomicFile final : public ByteSink {
 public:
  // Creates the temporary file in the target's folder; error() is non-zero
  // when it could not.
  explicit AtomicFile(std::string path);
  ~AtomicFile() override;  // a file never committed is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Write(std::string_view bytes) override;
  // Flushes to disk and renames over the target. False with error() set.
  bool Commit();
  int error() const override { return error_; }
  // The target's hard links besides its own name, when it was a file.
  long other_names() const { return other_names_; }

  // The call that puts the data on disk before the rename (fsync); tests
  // put one that fails in its place. Returns the previous one.
  using Sync = int (*)(int fd);
  static Sync SetSyncForTesting(Sync sync);

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool direct_ = false;  // a device or a pipe
  long other_names_ = 0;
};

// Reads fd to its end in blocks, handing each to feed until it returns
// false. Returns 0, or the errno of a failed read.
int ReadBlocks(int fd, const std::function<bool(std::string_view)>& feed);

// The reason of a failed system call, in Spanish.
std::string SystemReason(int err);

}  // namespace zolan
