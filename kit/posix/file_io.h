// Files read and written as streams through their descriptors, for the
// command line: each call goes on through short reads and writes and
// interruptions, and tells a failure by the host's error number (errno).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit::posix {

struct OpenedFile {
  int fd = -1;
  int error = 0;  // the errno when fd is -1
};
// Opens an existing file to read (close-on-exec).
OpenedFile OpenToRead(const std::string& path);
void CloseDescriptor(int fd);

// Writes every byte: 0, or the errno of the write that failed (EIO for a
// write that takes nothing).
int WriteBytes(int fd, std::string_view bytes);

// Reads fd to its end in blocks, handing each to feed until it returns
// false. Returns 0, or the errno of a failed read.
int ReadBlocks(int fd, const std::function<bool(std::string_view)>& feed);

// Whether fd is open on a regular file that `path` names too (the same
// device and inode: by another name, a link or a hard link as well).
bool SameRegularFile(int fd, const std::string& path);

}  // namespace kit::posix
