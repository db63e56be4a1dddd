/*
 * Loops around the descriptor calls, so callers see whole transfers or one errno. Opening, reading
 * and writing start again after EINTR; closing is tried once.
 */
#include "kit/posix/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kit::posix {

OpenedFile OpenToRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? OpenedFile{-1, errno} : OpenedFile{fd, 0};
}

void CloseDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

int WriteBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing sets no errno, and trying again could loop forever.
    if (n == 0) return EIO;
    // If 4 of 10 bytes were taken, the next turn writes the other 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int ReadBlocks(int fd, const std::function<bool(std::string_view)>& feed) {
  std::vector<char> block(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    // The view points into block, which the next read overwrites, so feed must copy what it keeps.
    // Stopping early returns 0, just as the end of the file does.
    if (!feed(std::string_view(block.data(), static_cast<size_t>(n)))) return 0;
  }
}

bool SameRegularFile(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         S_ISREG(open_file.st_mode) && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

}  // namespace kit::posix
