#include "kit/posix/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/posix/file_io.h"

namespace kit::posix {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mode a new file gets: what open(2) would give 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

AtomicFile::Sync g_sync = ::fsync;

// The temporaries of the AtomicFiles alive, for the signal handler: a
// pointer to each name, set once the file exists and cleared once it is
// renamed or removed. Lock-free, so a handler may read it at any moment.
std::array<std::atomic<const char*>, 8> g_watched{};
static_assert(std::atomic<const char*>::is_always_lock_free);

int Watch(const char* path) {
  for (size_t i = 0; i < g_watched.size(); ++i) {
    const char* none = nullptr;
    if (g_watched[i].compare_exchange_strong(none, path)) return static_cast<int>(i);
  }
  return -1;  // more at once than any program of the suite writes
}

void Unwatch(int slot) {
  if (slot >= 0) g_watched[static_cast<size_t>(slot)].store(nullptr);
}

// Every signal whose default action ends the program, the faults among them.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
                                  SIGXCPU, SIGXFSZ, SIGPROF, SIGSYS,  SIGVTALRM, SIGPOLL};

// Only async-signal-safe calls. The handler was installed with
// SA_RESETHAND and every signal blocked while it runs: the signal raised
// again waits for its return and then ends the program as it would have.
// A fault returns to the faulting instruction, which faults again.
void RemoveTemporariesAndEnd(int sig) {
  for (auto& watched : g_watched)
    if (const char* path = watched.load()) ::unlink(path);
  ::raise(sig);
}

void HandleEndingSignals() {
  struct sigaction handler {};
  handler.sa_handler = RemoveTemporariesAndEnd;
  handler.sa_flags = SA_RESETHAND;
  sigfillset(&handler.sa_mask);
  for (const int sig : kEndingSignals) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == SIG_DFL)
      ::sigaction(sig, &handler, nullptr);
  }
}

// Every signal blocked for the life of the object: between the creation of
// a temporary and its watch no handler may run.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

}  // namespace

Temporary CreateBeside(const std::string& target, Permissions how) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = FolderOf(target) + "/." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  Temporary made;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    made.error = errno;
    return made;
  }
  struct stat old {};
  if (how == Permissions::kOwnerOnly) {
    // mkostemp's own mode
  } else if (::stat(target.c_str(), &old) == 0) {
    (void)!::fchmod(fd, old.st_mode & 07777);
    if (::geteuid() == 0) (void)!::fchown(fd, old.st_uid, old.st_gid);
  } else {
    (void)!::fchmod(fd, NewFileMode());
  }
  made.fd = fd;
  made.path = temp.data();
  return made;
}

int RenameOver(const std::string& temporary, const std::string& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) return errno;
  // The rename reaches the disk with the folder's entries.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return 0;
}

AtomicFile::Sync AtomicFile::SetSyncForTesting(Sync sync) {
  return std::exchange(g_sync, sync);
}

AtomicFile::AtomicFile(std::string path, Permissions how) : path_(std::move(path)) {
  struct stat st {};
  if (how == Permissions::kLikeTheFileReplaced && ::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      direct_ = true;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) error_ = errno;
      return;
    }
    other_names_ = static_cast<long>(st.st_nlink) - 1;
    char real[PATH_MAX];
    if (::realpath(path_.c_str(), real)) path_ = real;
  }
  static std::once_flag handlers;
  std::call_once(handlers, HandleEndingSignals);
  const SignalsBlocked blocked;
  Temporary temp = CreateBeside(path_, how);
  if (temp.fd < 0) {
    error_ = temp.error;
    return;
  }
  fd_ = temp.fd;
  temporary_ = std::move(temp.path);
  watch_slot_ = Watch(temporary_.c_str());
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  // Cleared after the unlink: a signal in between finds the name gone.
  Unwatch(std::exchange(watch_slot_, -1));
  temporary_.clear();
}

bool AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_) return false;
  error_ = WriteBytes(fd_, bytes);
  return error_ == 0;
}

bool AtomicFile::Commit() {
  if (fd_ < 0 || error_) return false;
  if (direct_) {  // a device or a pipe: nothing to flush, nothing to rename
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) error_ = errno;
    return error_ == 0;
  }
  // The data reach the disk before the name does: a crash after the rename
  // never leaves the name on an empty file.
  if (g_sync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) {
    error_ = errno;
    Discard();
    return false;
  }
  if (const int err = RenameOver(temporary_, path_)) {
    error_ = err;
    Discard();
    return false;
  }
  Unwatch(std::exchange(watch_slot_, -1));
  temporary_.clear();
  return true;
}

int WriteFileAtomically(const std::string& path, std::string_view bytes, Permissions how) {
  AtomicFile file(path, how);
  if (file.Write(bytes)) file.Commit();
  return file.error();
}

}  // namespace kit::posix
