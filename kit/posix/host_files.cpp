// The host side of the DOS files: the system calls, and what their errors
// mean as DOS codes.
#include "kit/dos/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "kit/core/doserror.h"
#include "kit/posix/atomic_file.h"
#include "kit/posix/file_io.h"

namespace kit::host {
namespace {

// A name that is not there: DOS told a missing directory on its way (3)
// from a missing file (2).
int NotFoundCode(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare name or one directly under the root has no folder that could be missing, so it is the
  // file that is absent.
  if (slash == std::string::npos || slash == 0) return dos::kFileNotFound;
  struct stat st {};
  const std::string dir = path.substr(0, slash);
  // For "a/b.txt", the file is missing if a is a directory; if a is absent or is a plain file, the
  // path is.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dos::kFileNotFound
                                                              : dos::kPathNotFound;
}

int OpenFlags(OpenHow how) {
  switch (how) {
    case OpenHow::kExisting:
      return O_RDWR;
    case OpenHow::kTruncateExisting:
      return O_RDWR | O_TRUNC;
    case OpenHow::kCreateOrTruncate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenHow::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDWR;
}

}  // namespace

PathInfo Inspect(const std::string& path) {
  PathInfo info;
  struct stat st {};
  // stat follows links, so these fields describe the target. A dangling link therefore ends with
  // exists unset and link set by the lstat below.
  if (::stat(path.c_str(), &st) == 0) {
    info.exists = true;
    info.regular = S_ISREG(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    // Judged by the mode bits alone: 0444 is read-only, 0644 is not, whoever is asking.
    info.read_only = info.regular && (st.st_mode & 0222) == 0;
  }
  struct stat lst {};
  info.link = ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
  return info;
}

// Empty when the path cannot be resolved, for instance because nothing of that name exists.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

Opened Open(const std::string& path, OpenHow how, bool no_follow) {
  const int flags = OpenFlags(how);
  int fd;
  do {
    // O_NOFOLLOW refuses a link only as the last component; links among the folders are still
    // followed. The mode counts only when a file is created, and the umask is taken off it.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return {fd, 0};
  const int err = errno;
  const bool creating = flags & O_CREAT;
  // Must come before ErrorCode, which would report ELOOP as a missing path.
  if (no_follow && err == ELOOP) return {-1, dos::kAccessDenied};
  // With O_CREAT a missing file is no error, so ENOENT then points to the folder, and ErrorCode
  // answers with the path code.
  return {-1, err == ENOENT && !creating ? NotFoundCode(path) : ErrorCode(err, creating)};
}

TempFile CreateBeside(const std::string& path) {
  posix::Temporary temp = posix::CreateBeside(path, posix::Permissions::kLikeTheFileReplaced);
  TempFile made;
  if (temp.fd < 0) {
    // Kept apart because ErrorCode folds these two into the same access-denied code as many other
    // errors.
    made.folder_refused = temp.error == EACCES || temp.error == EPERM;
    made.error = temp.error == ENOENT ? NotFoundCode(path) : ErrorCode(temp.error, true);
    return made;
  }
  made.fd = temp.fd;
  made.path = std::move(temp.path);
  return made;
}

int WriteAll(int fd, const void* data, size_t size) {
  const int err = posix::WriteBytes(fd, std::string_view(static_cast<const char*>(data), size));
  if (err == 0) return 0;
  // EIO is caught here because ErrorCode, not knowing the direction, reports it as a read error.
  return err == EIO ? dos::kDiskWrite : ErrorCode(err, false);
}

int Sync(int fd) {
  // fsync gives EINVAL for a descriptor that cannot be synced, such as a pipe; that counts as
  // done.
  if (::fsync(fd) == 0 || errno == EINVAL) return 0;
  return ErrorCode(errno, false);
}

int Close(int fd) {
  // Not repeated after EINTR: Linux has already released the descriptor, and its number may by
  // then belong to another file.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return ErrorCode(errno, false);
}

int RenameOver(const std::string& temporary, const std::string& target) {
  if (const int err = posix::RenameOver(temporary, target)) return ErrorCode(err, true);
  return 0;
}

int Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return 0;
  return errno == ENOENT ? NotFoundCode(path) : ErrorCode(errno, false);
}

namespace {
// EWOULDBLOCK arises only with LOCK_NB, so LockShared waits for a holder to let go, while
// TryLockExclusive returns kHeldElsewhere at once. Other failures count as locking being
// unsupported.
LockResult Lock(int fd, int how) {
  int r;
  do {
    r = ::flock(fd, how);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return LockResult::kLocked;
  return errno == EWOULDBLOCK ? LockResult::kHeldElsewhere : LockResult::kUnsupported;
}
}  // namespace

LockResult LockShared(int fd) {
  return Lock(fd, LOCK_SH);
}

LockResult TryLockExclusive(int fd) {
  return Lock(fd, LOCK_EX | LOCK_NB);
}

// False once path is gone or names a new inode, as after RenameOver has replaced the file that fd
// still holds open.
bool SameFile(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// `creating` matters only for ENOENT.
int ErrorCode(int err, bool creating) {
  switch (err) {
    case ENOENT:
      return creating ? dos::kPathNotFound : dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskWrite;
    case EBADF:
      return dos::kFileNotOpen;
    case EIO:
      return dos::kDiskRead;
    default:
      return dos::kAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EBUSY, ...
  }
}

}  // namespace kit::host
