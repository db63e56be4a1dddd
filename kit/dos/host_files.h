// The host's file system as the DOS files (kit/dos/files.h) use it: the few
// operations they are built from, each failure already told as a DOS code
// (kit/core/doserror.h). Plain types only; kit/posix/host_files.cpp makes the
// system calls behind them.
#pragma once

#include <cstddef>
#include <string>

namespace kit::host {

struct PathInfo {
  bool exists = false;
  bool regular = false;
  bool directory = false;
  bool link = false;       // the last part of the name is a symbolic link itself
  bool read_only = false;  // a regular file without any write permission
};
PathInfo Inspect(const std::string& path);

// The path with every link, "." and ".." resolved; empty when it does not
// lead to anything.
std::string Canonical(const std::string& path);

enum class OpenHow {
  kExisting,          // the file must be there
  kTruncateExisting,  // there, and emptied
  kCreateOrTruncate,  // made when missing, emptied when there
  kCreateNew,         // made; refused when there
};
struct Opened {
  int fd = -1;
  int error = 0;  // a DOS code when fd is -1
};
// Opens for reading and writing. no_follow: a name that is itself a link is
// refused (access denied) rather than followed.
Opened Open(const std::string& path, OpenHow how, bool no_follow);

// A new empty file beside `path` (same folder, a hidden temporary name),
// with the permissions of the file it is to replace when there is one, else
// the ones a new file gets. error is a DOS code when fd is -1;
// folder_refused then says the folder takes no new file, though a file in it
// might still be written.
struct TempFile {
  int fd = -1;
  std::string path;
  int error = 0;
  bool folder_refused = false;
};
TempFile CreateBeside(const std::string& path);

// Each returns 0 or a DOS code.
int WriteAll(int fd, const void* data, size_t size);
int Sync(int fd);  // a device or a pipe, which have nothing to flush, succeed
int Close(int fd);
// The temporary of CreateBeside, written and synced, over its target; the
// folder's entries then reach the disk too.
int RenameOver(const std::string& temporary, const std::string& target);
int Remove(const std::string& path);

// Advisory locks on a whole open file, held until the descriptor is closed
// and shared by nobody else who opens the file anew. A menu holds its marker
// with a shared lock for as long as it runs; the one that leaves erases it
// only when it can turn that into the exclusive lock without waiting.
enum class LockResult {
  kLocked,
  kHeldElsewhere,  // (exclusive only) another open of the file holds a lock
  kUnsupported,    // the file system keeps no locks: nobody can be told apart
};
// Waits while someone holds the file exclusively (an erase takes a moment).
LockResult LockShared(int fd);
// Never waits. A shared lock of fd's own is converted, and is gone when the
// exclusive one is refused.
LockResult TryLockExclusive(int fd);
// Whether `path` still names the file open on fd (not erased or replaced).
bool SameFile(int fd, const std::string& path);

// The DOS code of a host error number: the one a call's failure reports.
int ErrorCode(int host_error, bool creating);

}  // namespace kit::host
