#include "kit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

int Fail(int code, IoMode mode) {
  if (mode == IoMode::kCheck) RunError(code);
  return code;
}

int Open(DosFile& f, std::string_view name, int flags, IoMode mode) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.path = HostPath(name, SuiteDir());
  if (f.path.empty()) return Fail(flags & O_CREAT ? dos::kPathNotFound : dos::kFileNotFound, mode);
  // A file without any write permission is read-only as DOS had it, for
  // every user: the superuser, whom the host would let write, too.
  struct stat st {};
  if (::stat(f.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    return Fail(dos::kAccessDenied, mode);
  int fd;
  do {
    fd = ::open(f.path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    return Fail(err == ENOENT && !(flags & O_CREAT) ? NotFoundCode(f.path)
                                                    : DosErrorFromErrno(err, flags & O_CREAT),
                mode);
  }
  f.fd = fd;
  return 0;
}

}  // namespace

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

int WriteRecord(DosFile& f, const void* data, size_t size, IoMode mode) {
  if (f.fd < 0) return Fail(dos::kFileNotOpen, mode);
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
  int fd = f.fd;
  f.fd = -1;
  // A full disk can show only at close (network and quota file systems).
  // Whatever else fails there is data that did not reach the disk.
  if (::close(fd) != 0 && errno != EINTR) {
    const int code = DosErrorFromErrno(errno, false);
    return Fail(code == dos::kAccessDenied || code == dos::kDiskRead ? dos::kDiskWrite : code,
                mode);
  }
  return 0;
}

int EraseFile(std::string_view name, IoMode mode) {
  std::string path = HostPath(name, SuiteDir());
  if (::unlink(path.c_str()) != 0)
    return Fail(errno == ENOENT ? NotFoundCode(path) : DosErrorFromErrno(errno, false), mode);
  return 0;
}

}  // namespace kit
