#include "zolan/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace zolan {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mode a new file gets, or the mode of the file being replaced.
mode_t TargetMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

AtomicFile::Sync sync_call = ::fsync;

}  // namespace

AtomicFile::Sync AtomicFile::SetSyncForTesting(Sync sync) {
  return std::exchange(sync_call, sync);
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
      return;
    }
    // A device or a pipe is written to, never replaced by a file.
    if (!S_ISREG(st.st_mode)) {
      direct_ = true;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) error_ = errno;
      return;
    }
    other_names_ = static_cast<long>(st.st_nlink) - 1;
    // Through a link, the file it points to gets the new content.
    char real[PATH_MAX];
    if (::realpath(path_.c_str(), real)) path_ = real;
  }
  size_t slash = path_.rfind('/');
  std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  std::string folder = FolderOf(path_);
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  temp_ = name.data();
  if (::fchmod(fd_, TargetMode(path_)) != 0) error_ = errno;
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_) return false;
  FdSink sink(fd_);
  if (!sink.Write(bytes)) {
    error_ = sink.error();
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0 || error_) return false;
  if (direct_) {  // a device or a pipe: nothing to flush, nothing to rename
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0 && errno != EINTR) error_ = errno;
    return error_ == 0;
  }
  // The data reach the disk before the name does: a crash after the rename
  // never leaves the name on an empty file.
  if (sync_call(fd_) != 0 || ::close(fd_) != 0) {
    error_ = errno;
    fd_ = -1;
    return false;
  }
  fd_ = -1;
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  temp_.clear();
  // The rename itself reaches the disk with the folder.
  int dir = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int ReadBlocks(int fd, const std::function<bool(std::string_view)>& feed) {
  std::vector<char> block(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (!feed(std::string_view(block.data(), static_cast<size_t>(n)))) return 0;
  }
}

std::string SystemReason(int err) {
  switch (err) {
    case ENOENT:
      return "no existe";
    case EACCES:
    case EPERM:
      return "permiso denegado";
    case EISDIR:
      return "es una carpeta";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case ENOSPC:
      return "no queda espacio en el disco";
    case EDQUOT:
      return "cuota de disco agotada";
    case EFBIG:
      return "el archivo supera el tamaño máximo permitido";
    case EROFS:
      return "sistema de archivos de solo lectura";
    case EIO:
      return "error de entrada/salida";
    case EPIPE:
      return "la tubería se cerró";
    default:
      return std::strerror(err);
  }
}

}  // namespace zolan
