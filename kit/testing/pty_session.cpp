/*
 * Runs a program on a pseudo-terminal with libvterm as its screen, and tells whether the program
 * left that terminal and its processes in order. Pump moves the child's output into the raw log,
 * the autowrap tracker and the emulator; the waiting methods call it, and the screen getters show
 * the state it last left. TerminalChanges joins three sources: the line discipline, the emulator's
 * state and the tracked autowrap mode. The process queries read /proc afresh at each call and do
 * not depend on Pump, except that SessionProcesses trusts exited_ for the child itself.
 */
#include "kit/testing/pty_session.h"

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
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kit/core/attr.h"
#include "kit/core/utf8.h"
#include "kit/posix/pty.h"

extern "C" {
#include <vterm.h>
}

extern char** environ;

namespace kit::testing {

// Holds the libvterm terminal and the two modes that libvterm reports only through a callback.
// libvterm keeps the addresses of callbacks and of this object, so an Emulator must stay where it
// was built; PtySession holds it by pointer.
struct PtySession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  bool altscreen = false;
  VTermScreenCallbacks callbacks{};
  Emulator(int rows, int cols) {
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    // A lambda without captures converts to the C function pointer; the object comes back through
    // user, as given to vterm_screen_set_callbacks. Returning 1 tells libvterm that the property
    // was accepted.
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      auto* self = static_cast<Emulator*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
      if (prop == VTERM_PROP_ALTSCREEN) self->altscreen = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // Without this the screen has no second buffer, and a program's switch to the alternate screen
    // would not take effect. The reset comes last and puts the terminal in its starting state,
    // with the callbacks already in place to hear of it.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  // Frees the screen too, which belongs to the terminal.
  ~Emulator() { vterm_free(vt); }
};

PtySession::PtySession(const std::string& program, const std::string& cwd,
                       std::vector<std::string> extra_env, int cols, int rows)
    : PtySession(std::vector<std::string>{program}, cwd, std::move(extra_env), cols, rows) {}

// Note the order of sizes: columns come first here, rows first in Emulator and in libvterm. The
// child's environment is the inherited one without the names filtered below, then the defaults
// that extra_env does not set, then extra_env itself.
PtySession::PtySession(std::vector<std::string> args, const std::string& cwd,
                       std::vector<std::string> extra_env, int cols, int rows)
    : vt_(std::make_unique<Emulator>(rows, cols)), cols_(cols), rows_(rows) {
  std::vector<std::string> env_store;
  auto has = [&](const char* name) {
    for (auto& e : extra_env)
      if (e.rfind(std::string(name) + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    // The locale names go as well, since LC_ALL or LC_CTYPE from the test machine would override
    // the LANG default set below.
    if (s.rfind("TERM=", 0) == 0 || s.rfind("ZOLAN_", 0) == 0 || s.rfind("COLUMNS=", 0) == 0 ||
        s.rfind("LINES=", 0) == 0 || s.rfind("LANG=", 0) == 0 || s.rfind("LC_", 0) == 0 ||
        has(s.substr(0, s.find('=')).c_str()))
      continue;
    env_store.push_back(s);
  }
  if (!has("TERM")) env_store.push_back("TERM=xterm-256color");
  // The emulator is a UTF-8 terminal, whatever locale the tests run in.
  if (!has("LANG") && !has("LC_ALL") && !has("LC_CTYPE")) env_store.push_back("LANG=C.UTF-8");
  if (!has("ZOLAN_TIME_SCALE")) env_store.push_back("ZOLAN_TIME_SCALE=0");
  if (!has("ZOLAN_SOUND")) env_store.push_back("ZOLAN_SOUND=off");
  if (!has("ZOLAN_WORKSHOP")) env_store.push_back("ZOLAN_WORKSHOP=" + cwd);
  for (auto& e : extra_env) env_store.push_back(e);
  const kit::posix::PtyChild child =
      kit::posix::StartInPty(args, cwd, env_store, /*pass_fd=*/-1, cols, rows);
  if (child.pid < 0) throw std::runtime_error("forkpty failed");
  pid_ = child.pid;
  master_ = child.master;
}

PtySession::~PtySession() {
  // A reaped pid may already belong to another process, so only a child not yet reaped is killed.
  // The wait that follows keeps it from staying a zombie.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    // A full input queue is not an error. Pumping meanwhile empties the child's output, so that
    // two full queues cannot hold both sides up; a partial write goes on from the first unsent
    // byte.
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
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    any = true;
    received_ += static_cast<size_t>(n);
    // The log keeps the bytes as the program wrote them, before the Latin-1 conversion.
    output_.append(buf, static_cast<size_t>(n));
    TrackModes(std::string_view(buf, static_cast<size_t>(n)));
    // The emulator reads UTF-8, so each Latin-1 byte is taken as the code point of the same
    // number: E9 becomes C3 A9. Bytes below 80 pass unchanged, escape sequences among them.
    if (latin1_) {
      std::string utf8;
      for (ssize_t i = 0; i < n; ++i)
        AppendUtf8(utf8, static_cast<char32_t>(static_cast<uint8_t>(buf[i])));
      vterm_input_write(vt_->vt, utf8.data(), utf8.size());
    } else {
      vterm_input_write(vt_->vt, buf, static_cast<size_t>(n));
    }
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
    if (left.count() <= 0) return false;
    // Waits in slices of at most 50 ms, and looks at the screen again after each.
    Pump(static_cast<int>(std::min<long>(left.count(), 50)));
  }
}

void PtySession::Settle(std::chrono::milliseconds quiet) {
  // Ends when a whole quiet period brings no output; each piece of output starts the period anew.
  while (Pump(static_cast<int>(quiet.count()))) {
  }
}

int PtySession::WaitExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exited_) {
    Pump(20);
    // A silent exit makes Pump return early, without its own check, so the child is asked for here
    // too.
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
  Settle(std::chrono::milliseconds{30});
  // A wait status as waitpid gives it: exit code 1 reads 256, death by SIGKILL reads 9. The -1
  // above stands for a timeout.
  return status_;
}

std::string PtySession::Line(int y) const {
  std::string out;
  for (int x = 0; x < cols_; ++x) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vt_->screen, VTermPos{y - 1, x}, &cell);
    // Only the first code point of a cell is taken, so combining marks are left out. An empty cell
    // counts as a blank, which keeps the columns in step.
    const char32_t c = cell.chars[0];
    AppendUtf8(out, c == 0 ? U' ' : c);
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
  // A default colour has no palette number, so no attribute byte can stand for it; -1 lies outside
  // the range of attributes, 0 to 255.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
  auto pc = [](int ansi) {
    return AnsiColour(ansi & 7) | (ansi & 8);
  };  // the swap is its own inverse
  int fg = pc(cell.fg.indexed.idx);
  int bg = pc(cell.bg.indexed.idx) & 7;
  return fg | (bg << 4) | (cell.attrs.blink ? 0x80 : 0);
}

// On Linux, asking the master gives the settings of the child's side, so this shows the modes the
// program has set.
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

// The emulator takes the new size before the kernel tells the program with SIGWINCH, so the redraw
// that follows is read at the right width.
void PtySession::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_->vt, rows, cols);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

// Follows autowrap in the raw bytes; the later of the last "on" and last "off" sequence wins. With
// neither in the text, autowrap_ stays as it was.
void PtySession::TrackModes(std::string_view bytes) {
  std::string text = mode_tail_;
  text.append(bytes);
  const size_t on = text.rfind("\x1b[?7h"), off = text.rfind("\x1b[?7l");
  if (on != std::string::npos || off != std::string::npos)
    autowrap_ = off == std::string::npos || (on != std::string::npos && on > off);
  // Both sequences are five bytes long and may be split between two reads: "\x1b[?7" at the end of
  // one and "l" at the start of the next are joined through this tail. A whole sequence kept here
  // is found again, but a newer one stands after it and still wins.
  mode_tail_ = text.substr(text.size() > 5 ? text.size() - 5 : 0);
}

namespace {

struct ProcStat {
  pid_t pid = 0, ppid = 0, session = 0;
  char state = '?';
};

// Takes one pass over /proc, whose numeric directories are the processes. The result is no frozen
// picture: processes may start or end during the pass.
std::vector<ProcStat> AllProcesses() {
  std::vector<ProcStat> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // A process that ended after its directory was listed can no longer be read, and is passed
    // over.
    if (!std::getline(in, line)) continue;
    // pid (comm) state ppid pgrp session ...; comm may hold blanks and ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    ProcStat st;
    st.pid = std::stoi(name);
    pid_t pgrp = 0;
    rest >> st.state >> st.ppid >> pgrp >> st.session;
    if (rest) out.push_back(st);
  }
  return out;
}

}  // namespace

// Direct children only, not their children; zombies are left out, as they have ended and merely
// wait to be reaped.
std::vector<pid_t> ChildProcesses(pid_t parent) {
  std::vector<pid_t> out;
  for (const ProcStat& p : AllProcesses())
    if (p.ppid == parent && p.state != 'Z') out.push_back(p.pid);
  return out;
}

// Gives the state letter from /proc, 'Z' for a zombie, or 0 when no such process is found.
char ProcessState(pid_t pid) {
  for (const ProcStat& p : AllProcesses())
    if (p.pid == pid) return p.state;
  return 0;
}

// Matches by session, not by parent, so a grandchild whose parent has ended is still found. The
// child's pid doubles as the session number; a process that started a session of its own is not
// listed.
std::vector<pid_t> PtySession::SessionProcesses() const {
  std::vector<pid_t> out;
  if (!exited_) out.push_back(pid_);
  for (const ProcStat& p : AllProcesses())
    if (p.session == pid_ && p.pid != pid_ && p.state != 'Z') out.push_back(p.pid);
  return out;
}

// Collects one phrase for each difference found; an empty string means that none was.
std::string PtySession::TerminalChanges() const {
  std::string changes;
  // A fresh pseudo-terminal has the line discipline a shell expects.
  int fresh_master = -1, fresh_slave = -1;
  struct termios fresh {
  }, now{};
  if (::openpty(&fresh_master, &fresh_slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(fresh_slave, &fresh);
    ::close(fresh_slave);
    ::close(fresh_master);
    // Both sets of modes come from the same system, so nothing here depends on what its defaults
    // are.
    if (::tcgetattr(master_, &now) == 0) {
      if (now.c_lflag != fresh.c_lflag) changes += "line modes (lflag) changed; ";
      if (now.c_iflag != fresh.c_iflag) changes += "input modes (iflag) changed; ";
      if (now.c_oflag != fresh.c_oflag) changes += "output modes (oflag) changed; ";
      if (now.c_cc[VMIN] != fresh.c_cc[VMIN] || now.c_cc[VTIME] != fresh.c_cc[VTIME])
        changes += "read timing changed; ";
    }
  }
  if (!vt_->cursor_visible) changes += "cursor hidden; ";
  if (vt_->altscreen) changes += "alternate screen; ";
  if (!autowrap_) changes += "autowrap off; ";
  VTermState* state = vterm_obtain_state(vt_->vt);
  // The pen is what the next character would be drawn with, so a colour or attribute still set
  // here would carry over into the shell's prompt.
  VTermValue v{};
  for (VTermAttr a : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE})
    if (vterm_state_get_penattr(state, a, &v) && v.boolean) changes += "attribute left on; ";
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v) &&
      !VTERM_COLOR_IS_DEFAULT_FG(&v.color))
    changes += "foreground colour left set; ";
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v) &&
      !VTERM_COLOR_IS_DEFAULT_BG(&v.color))
    changes += "background colour left set; ";
  return changes;
}

}  // namespace kit::testing
