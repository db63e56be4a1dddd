#include "kit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kit/console.h"
#include "kit/dospath.h"

namespace kit {
namespace {

// A name that is not there: DOS told a missing directory on its way (3)
// from a missing file (2).
int NotFoundCode(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return dos::kFileNotFound;
  struct stat st {};
  const std::string dir = path.substr(0, slash);
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dos::kFileNotFound
                                                              : dos::kPathNotFound;
}

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool Inside(const std::string& path, const std::string& dir) {
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

// Under confinement the last part of a name must not be a link: the links
// a session folder holds lead to the suite's programs, and a link made by
// other means could lead anywhere.
bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int g_fail_sync = 0;  // InjectFileFault
int g_fail_close = 0;

int SyncFd(int fd) {
  if (g_fail_sync) {
    errno = std::exchange(g_fail_sync, 0);
    return -1;
  }
  return ::fsync(fd);
}

int CloseFd(int fd, bool written) {
  if (written && g_fail_close) {
    ::close(fd);
    errno = std::exchange(g_fail_close, 0);
    return -1;
  }
  return ::close(fd);
}

// What a failed flush or close means: data that did not reach the disk.
int WriteBackCode(int err) {
  const int code = DosErrorFromErrno(err, false);
  return code == dos::kAccessDenied || code == dos::kDiskRead ? dos::kDiskWrite : code;
}

// A file without any write permission is read-only as DOS had it, for every
// user: the superuser, whom the host would let write, too. Any write bit
// leaves the decision to the host.
bool ReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int Fail(int code, IoMode mode) {
  if (mode == IoMode::kCheck) RunError(code);
  return code;
}

void Forget(DosFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  if (!f.target.empty()) ::unlink(f.path.c_str());
  f.fd = -1;
  f.target.clear();
  f.created = false;
  f.written = false;
}

int Open(DosFile& f, std::string_view name, int flags, IoMode mode) {
  Forget(f);
  f.path.clear();
  if (int refusal = ResolveDosName(name, f.path)) return Fail(refusal, mode);
  if (f.path.empty()) return Fail(flags & O_CREAT ? dos::kPathNotFound : dos::kFileNotFound, mode);
  const bool confined = !ConfineDir().empty();
  if (confined && IsLink(f.path)) return Fail(dos::kAccessDenied, mode);
  struct stat st {};
  if (::stat(f.path.c_str(), &st) == 0 && ReadOnly(st)) return Fail(dos::kAccessDenied, mode);
  int fd;
  do {
    fd = ::open(f.path.c_str(), flags | O_CLOEXEC | (confined ? O_NOFOLLOW : 0), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    if (confined && err == ELOOP) return Fail(dos::kAccessDenied, mode);
    return Fail(err == ENOENT && !(flags & O_CREAT) ? NotFoundCode(f.path)
                                                    : DosErrorFromErrno(err, flags & O_CREAT),
                mode);
  }
  f.fd = fd;
  return 0;
}

}  // namespace

int ResolveDosName(std::string_view name, std::string& path) {
  const std::string confine = ConfineDir();
  if (confine.empty()) {
    path = HostPath(name, SuiteDir());
    return 0;
  }
  const std::string root = Canonical(confine);
  const std::string cwd = Canonical(".");
  if (root.empty() || cwd.empty()) return dos::kPathNotFound;
  ConfinedName c = ConfineName(name, root, cwd);
  if (c.refusal) return c.refusal;
  // A link on the way, or the name itself as a link, leads out as surely as
  // ".." does. What does not exist is left to the host's own error.
  const size_t slash = c.host.rfind('/');
  const std::string dir = Canonical(c.host.substr(0, slash == 0 ? 1 : slash));
  if (!dir.empty() && !Inside(dir, root)) return dos::kAccessDenied;
  const std::string target = Canonical(c.host);
  if (!target.empty() && !Inside(target, root)) return dos::kAccessDenied;
  path = std::move(c.host);
  return 0;
}

int DosErrorFromErrno(int err, bool creating) {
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

int Rewrite(DosFile& f, std::string_view name, IoMode mode) {
  return Open(f, name, O_RDWR | O_CREAT | O_TRUNC, mode);
}

int Reset(DosFile& f, std::string_view name, IoMode mode) {
  return Open(f, name, O_RDWR, mode);
}

int OpenOrCreate(DosFile& f, std::string_view name, IoMode mode) {
  const int code = Open(f, name, O_RDWR, IoMode::kReturnCode);
  if (code != dos::kFileNotFound) return code ? Fail(code, mode) : 0;
  if (const int created = Open(f, name, O_RDWR | O_CREAT | O_EXCL, mode)) return created;
  f.created = true;
  return 0;
}

int RewriteAside(DosFile& f, std::string_view name, IoMode mode) {
  Forget(f);
  std::string path;
  if (int refusal = ResolveDosName(name, path)) return Fail(refusal, mode);
  if (path.empty()) return Fail(dos::kPathNotFound, mode);
  if (!ConfineDir().empty() && IsLink(path)) return Fail(dos::kAccessDenied, mode);
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && ReadOnly(st)) return Fail(dos::kAccessDenied, mode);
  if (exists && S_ISDIR(st.st_mode)) return Fail(dos::kAccessDenied, mode);
  // A device or a pipe is written to, never replaced.
  if (exists && !S_ISREG(st.st_mode)) return Open(f, name, O_RDWR | O_TRUNC, mode);
  if (exists) {
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real)) path = real;
  }
  const size_t slash = path.rfind('/');
  std::string pattern = FolderOf(path) + "/." +
                        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // A folder that takes no new file may still hold a file that can be written.
    if (exists && (err == EACCES || err == EPERM)) return Open(f, name, O_RDWR | O_TRUNC, mode);
    return Fail(err == ENOENT ? NotFoundCode(path) : DosErrorFromErrno(err, true), mode);
  }
  if (exists) {
    (void)!::fchmod(fd, st.st_mode & 07777);
    if (::geteuid() == 0) (void)!::fchown(fd, st.st_uid, st.st_gid);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)!::fchmod(fd, 0666 & ~mask);
  }
  f.fd = fd;
  f.path = temp.data();
  f.target = path;
  return 0;
}

int CommitFile(DosFile& f, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  // A device or a pipe has nothing to flush (EINVAL).
  if (SyncFd(f.fd) != 0 && errno != EINVAL) {
    const int code = WriteBackCode(errno);
    Forget(f);
    return Fail(code, mode);
  }
  const int fd = std::exchange(f.fd, -1);
  if (CloseFd(fd, f.written) != 0 && errno != EINTR) {
    const int code = WriteBackCode(errno);
    Forget(f);
    return Fail(code, mode);
  }
  f.written = false;
  if (f.target.empty()) return 0;
  if (::rename(f.path.c_str(), f.target.c_str()) != 0) {
    const int code = DosErrorFromErrno(errno, true);
    Forget(f);
    return Fail(code, mode);
  }
  f.path = std::exchange(f.target, std::string());
  // The new name reaches the disk with the folder.
  const int dir = ::open(FolderOf(f.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

int WriteRecord(DosFile& f, const void* data, size_t size, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  f.written = true;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(f.fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno == EIO ? dos::kDiskWrite : DosErrorFromErrno(errno, false), mode);
    if (n == 0) return Fail(dos::kDiskWrite, mode);
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int CloseFile(DosFile& f, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
  const int fd = std::exchange(f.fd, -1);
  // A full disk can show only at close (network and quota file systems).
  // Whatever else fails there is data that did not reach the disk.
  const int result = CloseFd(fd, f.written);
  const int err = errno;
  f.written = false;
  if (!f.target.empty()) {  // written aside and never committed: dropped
    ::unlink(f.path.c_str());
    f.path = std::exchange(f.target, std::string());
  }
  if (result != 0 && err != EINTR) return Fail(WriteBackCode(err), mode);
  return 0;
}

int EraseFile(std::string_view name, IoMode mode) {
  std::string path;
  if (int refusal = ResolveDosName(name, path)) return Fail(refusal, mode);
  if (!ConfineDir().empty() && IsLink(path)) return Fail(dos::kAccessDenied, mode);
  if (::unlink(path.c_str()) != 0)
    return Fail(errno == ENOENT ? NotFoundCode(path) : DosErrorFromErrno(errno, false), mode);
  return 0;
}

namespace internal {
void InjectFileFault(FileFault fault, int err) {
  (fault == FileFault::kSync ? g_fail_sync : g_fail_close) = err;
}
}  // namespace internal

}  // namespace kit
