/*
 * Runs a program on a pseudo-terminal and plays its terminal with libvterm, so that a test can
 * send keys and look at the resulting screen. Pump is the one place that reads the child's output
 * and feeds it to the emulator; WaitFor, Settle, WaitExit and a blocked Send go through it. The
 * screen getters show what the last Pump left, so a test waits for a text or for quiet before it
 * looks. Once the child is reaped, exited_ keeps its pid from being waited for or killed again.
 */
#include "kit/testing/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "kit/attr.h"

extern "C" {
#include <vterm.h>
}

extern char** environ;

namespace kit::testing {

struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  Emulator(int rows, int cols) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
};

namespace {
// Picks the length by the size of the code point. U+2588 takes the three-byte branch: 0xE0 | 2,
// 0x80 | 0x16, 0x80 | 0x08 give E2 96 88.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}
}  // namespace

std::string SuiteProgram(const std::string& name) {
  const char* dir = std::getenv("ZOLAN_SUITE_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

PtySession::PtySession(const std::string& program, const std::string& cwd,
                       std::vector<std::string> extra_env, int cols, int rows)
    : vt_(std::make_unique<Emulator>(rows, cols)), cols_(cols), rows_(rows) {
  std::vector<std::string> env_store;
  // The "=" is part of the match, so TERMINFO=... in extra_env does not count as TERM.
  auto has = [&](const char* name) {
    for (auto& e : extra_env)
      if (e.rfind(std::string(name) + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    // A developer's own terminal and ZOLAN_ settings must not change a test's result, so they are
    // dropped even when extra_env does not replace them. Other names are dropped only when
    // extra_env sets them, which leaves no name twice.
    if (s.rfind("TERM=", 0) == 0 || s.rfind("ZOLAN_", 0) == 0 || s.rfind("COLUMNS=", 0) == 0 ||
        s.rfind("LINES=", 0) == 0 || has(s.substr(0, s.find('=')).c_str()))
      continue;
    env_store.push_back(s);
  }
  if (!has("TERM")) env_store.push_back("TERM=xterm-256color");
  if (!has("ZOLAN_TIME_SCALE")) env_store.push_back("ZOLAN_TIME_SCALE=0");
  if (!has("ZOLAN_SOUND")) env_store.push_back("ZOLAN_SOUND=off");
  if (!has("ZOLAN_WORKSHOP")) env_store.push_back("ZOLAN_WORKSHOP=" + cwd);
  for (auto& e : extra_env) env_store.push_back(e);
  // envp points into the strings of env_store, so it is filled only after the last push_back
  // there: a growing vector moves its strings.
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child does nothing but change directory and exec, since its strings were built before
    // the fork. Exit code 126 means that cwd could not be entered, 127 that the program could not
    // be started.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // The terminal's input queue is full. The child may itself be stuck writing output, so reading
    // some of it lets the child go on and take more keys.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtySession::Pump(int timeout_ms) {
  pollfd pfd{master_, POLLIN, 0};
  if (::poll(&pfd, 1, timeout_ms) <= 0) return false;
  char buf[8192];
  bool any = false;
  for (;;) {
    // The master is non-blocking, so the loop ends with EAGAIN once the output is drained, or with
    // an error when the child's side is closed.
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    any = true;
    received_ += static_cast<size_t>(n);
    output_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_->vt, buf, static_cast<size_t>(n));
  }
  if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  return any;
}

bool PtySession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ScreenText().find(text) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The screen is looked at before the time is, so even a zero timeout gets one look. The text
    // has to stand within one row, as ScreenText puts a newline after each.
    if (left.count() <= 0) return false;
    Pump(static_cast<int>(std::min<long>(left.count(), 50)));
  }
}

void PtySession::Settle(std::chrono::milliseconds quiet) {
  while (Pump(static_cast<int>(quiet.count()))) {
  }
}

int PtySession::WaitExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exited_) {
    Pump(20);
    // Pump returns before its own check for an exit when nothing arrives, so a child that ends
    // silently is caught here.
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
  // Output written just before the exit may still wait in the pseudo-terminal.
  Settle(std::chrono::milliseconds{30});
  // This is the raw wait status, not the exit code: exit(2) gives 512, to be taken apart with
  // WEXITSTATUS.
  return status_;
}

std::string PtySession::Line(int y) const {
  std::string out;
  for (int x = 0; x < cols_; ++x) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vt_->screen, VTermPos{y - 1, x}, &cell);
    uint32_t c = cell.chars[0];
    AppendUtf8(out, c == 0 ? ' ' : c);
  }
  return out;
}

std::string PtySession::ScreenText() const {
  std::string out;
  for (int y = 1; y <= rows_; ++y) out += Line(y) + "\n";
  return out;
}

int PtySession::AttrAt(int x, int y) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vt_->screen, VTermPos{y - 1, x - 1}, &cell);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
  auto pc = [](int ansi) {
    return AnsiColour(ansi & 7) | (ansi & 8);
  };  // the swap is its own inverse
  int fg = pc(cell.fg.indexed.idx);
  // The background keeps three bits because bit 7 of the attribute is blink. Foreground 14 on
  // background 1 with blink gives 0x0E | 0x10 | 0x80 = 0x9E.
  int bg = pc(cell.bg.indexed.idx) & 7;
  return fg | (bg << 4) | (cell.attrs.blink ? 0x80 : 0);
}

struct termios PtySession::Mode() const {
  struct termios mode {};
  ::tcgetattr(master_, &mode);
  return mode;
}

std::pair<int, int> PtySession::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  return {pos.col + 1, pos.row + 1};
}

void PtySession::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_->vt, rows, cols);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

}  // namespace kit::testing
