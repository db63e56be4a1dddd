/*
 * Wraps the mode, write and size calls on the terminal. The mode found at the start of a run is
 * kept as raw bytes in the shared screen: KeepRunMode stores it and SetRunMode applies it, so a
 * program that did not start the run can restore it too.
 */
#include "kit/posix/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit::posix {

bool SetMode(const struct termios& mode) {
  int r;
  do {
    r = ::tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

static_assert(sizeof(struct termios) <= SharedScreen::kModeBytes);

void KeepRunMode(SharedScreen& screen, const struct termios* mode) {
  screen.has_original_mode = mode != nullptr;
  std::memset(screen.original_mode, 0, sizeof screen.original_mode);
  if (mode) std::memcpy(screen.original_mode, mode, sizeof *mode);
}

void SetRunMode(const SharedScreen& screen) {
  if (!screen.has_original_mode) return;
  struct termios mode;
  // Copied out, not cast, as the byte array need not be aligned for a termios.
  std::memcpy(&mode, screen.original_mode, sizeof mode);
  SetMode(mode);
}

struct termios RawMode(const struct termios& found) {
  struct termios raw = found;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A full non-blocking descriptor is no failure: wait up to a second for room, then try again.
    if (w < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, 1000);
      continue;
    }
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::pair<int, int> QuerySize() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return {ws.ws_col, ws.ws_row};
}

}  // namespace kit::posix
