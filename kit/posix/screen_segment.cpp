/*
 * Gives the process its mapping of the shared screen, trying the inherited descriptor first and
 * creating a memory file only when that yields nothing. The result's `root` tells the two cases
 * apart, and its descriptor stays open for later use.
 */
#include "kit/posix/screen_segment.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "kit/core/attr.h"
#include "kit/core/settings.h"

namespace kit::posix {
namespace {

// The segment a parent of this run passed down, checked to be one.
JoinedScreen Inherited() {
  const int fd = ReadInheritedScreenFd();
  struct stat st {};
  // The size is checked before mapping because touching pages beyond the end of a shorter file
  // raises SIGBUS.
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(SharedScreen)))
    return {};
  void* p = ::mmap(nullptr, sizeof(SharedScreen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return {};
  auto* s = static_cast<SharedScreen*>(p);
  if (s->magic != SharedScreen::kMagic || s->size != sizeof(SharedScreen)) {
    ::munmap(p, sizeof(SharedScreen));
    return {};
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return {s, fd, false};
}

}  // namespace

JoinedScreen JoinScreen() {
  if (JoinedScreen joined = Inherited(); joined.screen) return joined;
  ::unsetenv(kScreenFdVariable);
  const int fd = ::memfd_create("zolan-screen", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, sizeof(SharedScreen)) != 0) return {};
  void* p = ::mmap(nullptr, sizeof(SharedScreen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return {};
  // Constructed in place, so the initial values land in the shared memory itself; an inherited
  // segment skips this and keeps its contents.
  auto* s = new (p) SharedScreen();
  s->video.Fill(Cell{' ', kNormalAttr});
  s->shown.Fill(Cell{' ', kNormalAttr});
  s->shown_valid = 0;  // the first flush clears the terminal
  return {s, fd, true};
}

}  // namespace kit::posix
