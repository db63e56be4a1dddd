// Files zolan writes, and the host's failures told in Spanish. Output to a
// file is written beside it under a temporary name and renamed over it only
// once complete and on disk (kit/posix/atomic_file.h), so a file that
// existed is never left half written, and a signal that ends the command
// takes the temporary with it; through a link, the file it points to is
// replaced. A device or a pipe is written to directly. The rename gives the
// name a new file: other hard links to the old one keep the old content
// (other_names() says how many there were, for a notice).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "kit/posix/atomic_file.h"
#include "zolan/out.h"

namespace zolan {

class OutputFile final : public ByteSink {
 public:
  // Creates the temporary file in the target's folder; error() is non-zero
  // when it could not.
  explicit OutputFile(std::string path) : file_(std::move(path)) {}

  bool Write(std::string_view bytes) override { return file_.Write(bytes); }
  // Flushes to disk and renames over the target. False with error() set.
  bool Commit() { return file_.Commit(); }
  int error() const override { return file_.error(); }
  // The target's hard links besides its own name, when it was a file.
  long other_names() const { return file_.other_names(); }

 private:
  kit::posix::AtomicFile file_;
};

// The reason of a failed system call (an errno), in Spanish.
std::string SystemReason(int err);

}  // namespace zolan
