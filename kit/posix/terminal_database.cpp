/*
 * Tries the candidate description files in order and takes the first that both reads and parses.
 * Nothing is cached: FindTerminal and RepeatOnThisTerminal each call ReadTerminalDatabase anew.
 */
#include "kit/posix/terminal_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "kit/core/settings.h"

namespace kit::posix {
namespace {

// A compiled description is a few kilobytes; the format allows no more than
// 32 kB of it.
constexpr size_t kMaxEntry = 65536;

bool ReadSmallFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Checked before the resize, so a directory, a device, an empty file or one over 65536 bytes
  // allocates nothing.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<size_t>(st.st_size) <= kMaxEntry;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A file that shrank meanwhile ends the loop early; this drops the zero bytes left unfilled.
    out.resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::optional<TerminalTraits> FindTerminal() {
  const TerminalDatabase db = ReadTerminalDatabase();
  std::string bytes;
  for (const std::string& path :
       TerminfoCandidates(db.term, db.terminfo, db.home, db.terminfo_dirs)) {
    if (!ReadSmallFile(path, bytes)) continue;
    if (auto traits = ParseTerminfo(bytes)) return traits;
  }
  return std::nullopt;
}

TerminalTraits LookUpTerminal() {
  return FindTerminal().value_or(TerminalTraits{});
}

RepeatReach RepeatOnThisTerminal(const TerminalTraits& traits) {
  const TerminalDatabase db = ReadTerminalDatabase();
  // Only whether tmux, sty and xterm_version are non-empty is passed on, not their text.
  return ReachOfRepeat(traits,
                       {db.term, !db.tmux.empty(), !db.sty.empty(), !db.xterm_version.empty()});
}

}  // namespace kit::posix
