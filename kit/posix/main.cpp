#include "kit/posix/main.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/console.h"
#include "kit/files.h"
#include "kit/keys.h"
#include "kit/posix/programfile.h"
#include "kit/posix/terminfo.h"
#include "kit/posix/workshop.h"
#include "kit/render.h"
#include "kit/settings.h"
#include "kit/speaker.h"

extern char** environ;

namespace kit::posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kScreenFdVar = "ZOLAN_SCREEN_FD";
constexpr uint8_t kSuspendKey = 26;  // Ctrl-Z
// How long a child that was passed SIGTERM, SIGHUP or SIGQUIT gets to end
// before it is killed.
constexpr auto kChildGrace = std::chrono::seconds{2};

// ---- signal plumbing: handlers only set flags and write the self-pipe.

int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_interrupted = 0;
volatile sig_atomic_t g_terminate_signal = 0;
volatile sig_atomic_t g_stop_requested = 0;  // SIGTSTP
volatile sig_atomic_t g_stop_sender = 0;     // its sender's pid; 0 when the kernel sent it
volatile sig_atomic_t g_continued = 0;       // SIGCONT
volatile sig_atomic_t g_waiting_for_child = 0;

// For fatal signals: everything the handler needs, prepared in advance.
SharedScreen* g_fatal_screen = nullptr;
struct termios g_fatal_mode;
bool g_fatal_has_mode = false;
constexpr char kRestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";

void OnSignal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  // si_code <= 0: sent by a process (kill, sigqueue, tgkill), which si_pid names.
  const bool from_process = info != nullptr && info->si_code <= 0;
  switch (sig) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGINT:
      g_interrupted = 1;
      break;
    case SIGTSTP:
      g_stop_requested = 1;
      g_stop_sender = from_process ? info->si_pid : 0;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    case SIGQUIT:
      // Ctrl-\ typed to an interpreter of ours in normal mode reaches its
      // whole process group, us too: it is the interpreter's.
      if (g_waiting_for_child && !from_process) break;
      g_terminate_signal = sig;
      break;
    default:
      g_terminate_signal = sig;
  }
  char b = static_cast<char>(sig);
  if (g_signal_pipe[1] >= 0) (void)!::write(g_signal_pipe[1], &b, 1);
  errno = saved;
}

void OnFatalSignal(int sig) {
  if (g_fatal_has_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_fatal_mode);
  (void)!::write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
  if (g_fatal_screen) g_fatal_screen->shown_valid = 0;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT};

// Thrown out of a console call when the program must end now (SIGTERM,
// SIGHUP, SIGQUIT, the terminal gone); Main restores the terminal and
// re-raises.
struct Terminated {
  int signal;
};

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocking call must wake up
  for (int sig : kHandledSignals) ::sigaction(sig, &sa, nullptr);
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kFatalSignals) ::sigaction(sig, &fatal, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit is a write error to report, not an end.
  ::signal(SIGXFSZ, SIG_IGN);
}

void DefaultSignalHandlers() {
  for (int sig : kHandledSignals) ::signal(sig, SIG_DFL);
  for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
}

void DrainSignalPipe() {
  char buf[64];
  while (::read(g_signal_pipe[0], buf, sizeof buf) > 0) {
  }
}

// A stop sent by a program of this run (one that stops the whole run) is
// followed; one from anywhere else is the user's, for the whole run.
bool StopCameFromTheRun() {
  const pid_t sender = g_stop_sender;
  return sender > 0 && ::getpgid(sender) == ::getpgrp();
}

// Stops this process as SIGTSTP does by default; returns when continued.
// In a process group no shell could resume, the kernel drops the stop and
// this returns at once.
void StopLikeAJob(bool whole_run) {
  struct sigaction dfl {
  }, old{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &old);
  if (whole_run)
    ::kill(0, SIGTSTP);  // the run's other programs stop through their handlers
  else
    ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &old, nullptr);
  g_stop_requested = 0;
}

bool SetMode(const struct termios& mode) {
  int r;
  do {
    r = ::tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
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

// ---- the backend

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(std::string program, SharedScreen* screen, bool root, int screen_fd,
                  std::string workshop)
      : program_(std::move(program)),
        screen_(screen),
        root_(root),
        screen_fd_(screen_fd),
        settings_(ReadSettings()),
        tone_log_(settings_.tone_log, program_),
        speaker_(settings_.sound == Settings::Sound::kOff ? nullptr : MakeSpeaker(settings_)),
        program_dir_(ProgramDir()),
        workshop_dir_(std::move(workshop)) {
    caps_.can_repeat = screen_->can_repeat != 0;
    caps_.pending_wrap = screen_->pending_wrap != 0;
    caps_.erase_in_colour = screen_->erase_in_colour != 0;
    last_input_ = Clock::now();
    CheckSize();
  }

  SharedScreen& Screen() override { return *screen_; }

  void Flush() override {
    if (terminal_gone_) return;
    bool full = screen_->shown_valid == 0;
    if (g_resized) {
      g_resized = 0;
      full = true;
      CheckSize();
      notice_shown_ = false;
    }
    // The programs go on drawing into video memory; the terminal gets the
    // whole screen back once it is large enough again.
    if (too_small_) {
      if (!notice_shown_) ShowTooSmallNotice();
      return;
    }
    out_.clear();
    RenderFrame(screen_->video, screen_->shown, screen_->shown_attr, full, caps_, out_);
    if (out_.empty()) return;
    screen_->shown_valid = 0;
    if (!WriteAll(STDOUT_FILENO, out_.data(), out_.size())) {
      terminal_gone_ = true;
      return;
    }
    screen_->shown_valid = 1;
  }

  std::optional<uint8_t> ReadKeyByte(bool wait) override {
    for (;;) {
      if (break_pending_) return std::nullopt;
      if (screen_->typeahead_len > 0) return PopKey();
      if (!wait && !Ready(0)) {
        // A lone Esc typed a while ago must show up for a program that only
        // polls (a sweep until a key is pressed).
        if (decoder_.EscapePending()) {
          std::string keys;
          auto now = Clock::now();
          decoder_.Idle(std::chrono::duration_cast<milliseconds>(now - last_input_), keys);
          last_input_ = now;
          for (char k : keys) PushKey(static_cast<uint8_t>(k));
          if (screen_->typeahead_len > 0) return PopKey();
        }
        return std::nullopt;
      }
      // Block with no timeout unless an escape prefix waits for its rest.
      int timeout =
          decoder_.EscapePending() ? static_cast<int>(kEscTimeout.count()) : (wait ? -1 : 0);
      Pump(timeout);
      if (!wait && screen_->typeahead_len == 0) return std::nullopt;
    }
  }

  void SetBreakCheck(bool on) override {
    break_check_ = on;
    // A break read while the check was on but not yet acted on goes with it:
    // left pending, no key would ever be handed out again.
    if (!on) break_pending_ = false;
  }
  bool TakeBreak() override {
    if (g_interrupted) HandleSignals();
    // Console calls come in thousands per screen: look at the keyboard for a
    // typed Ctrl-C at most every few milliseconds.
    if (break_check_ && !break_pending_) {
      auto now = Clock::now();
      if (now - last_break_look_ > milliseconds{5}) {
        last_break_look_ = now;
        if (Ready(0)) Pump(0);
      }
    }
    bool b = break_pending_;
    break_pending_ = false;
    return b;
  }
  void DropTypeahead() override {
    screen_->typeahead_len = 0;
    decoder_.Reset();
  }

  void Sound(unsigned hz) override {
    tone_log_.Sound(hz);
    if (speaker_) speaker_->Sound(hz);
  }
  void NoSound() override {
    tone_log_.NoSound();
    if (speaker_) speaker_->NoSound();
  }
  void Delay(milliseconds ms) override {
    tone_log_.Delay(static_cast<int>(ms.count()));
    auto scaled = std::chrono::duration_cast<std::chrono::microseconds>(ms * settings_.time_scale);
    if (speaker_) speaker_->Paused(scaled);
    if (scaled.count() <= 0) return;
    // Sleep in poll so that typed keys are collected (a Ctrl-Break among them
    // is noticed) and signals are served.
    const auto deadline = Clock::now() + scaled;
    for (;;) {
      auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        if (Clock::now() >= deadline) return;
        left = milliseconds{1};
      }
      Pump(static_cast<int>(left.count()));
    }
  }

  TimeOfDay Time() override {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    ::localtime_r(&ts.tv_sec, &t);
    return TimeOfDay{static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
                     static_cast<uint16_t>(t.tm_sec),
                     static_cast<uint16_t>(ts.tv_nsec / 10'000'000)};
  }
  CalendarDate Date() override {
    time_t now = ::time(nullptr);
    tm t{};
    ::localtime_r(&now, &t);
    return CalendarDate{static_cast<uint16_t>(t.tm_year + 1900),
                        static_cast<uint16_t>(t.tm_mon + 1), static_cast<uint16_t>(t.tm_mday),
                        static_cast<uint16_t>(t.tm_wday)};
  }

  int StartProgram(std::string_view name) override {
    std::vector<std::string> entries;
    if (DIR* d = ::opendir(program_dir_.c_str())) {
      while (dirent* e = ::readdir(d)) entries.emplace_back(e->d_name);
      ::closedir(d);
    }
    auto file = FindProgramFile(entries, name);
    if (!file) return dos::kFileNotFound;
    struct stat st {};
    std::string path = program_dir_ + "/" + *file;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
      return dos::kAccessDenied;
    const uint32_t started_before = screen_->programs_started;
    HandOverKeys();
    int status = 0;
    int code = Spawn(path, *file, /*ours=*/true, status);
    TakeTerminal();
    if (g_terminate_signal) throw Terminated{g_terminate_signal};
    if (code != 0) return code;
    // A child that was not one of ours, or that died, may have left the
    // terminal showing anything: repaint from scratch.
    if (screen_->programs_started == started_before || WIFSIGNALED(status)) ResetAfterOutsider();
    return 0;
  }

  int StartShell(std::string_view path) override {
    if (!settings_.shell_allowed) return dos::kFileNotFound;
    std::string shell(path);
    if (shell.empty()) shell = ReadHostShell();
    HandOverKeys();
    // Normal mode for the interpreter, colours back to the terminal's own.
    if (!terminal_gone_) {
      WriteAll(STDOUT_FILENO, "\x1b[0m\x1b[?25h", 10);
      screen_->shown_attr = -1;
      if (screen_->has_original_mode) SetMode(screen_->original_mode);
    }
    int status = 0;
    int code = Spawn(shell, shell, /*ours=*/false, status);
    TakeTerminal();
    ResetAfterOutsider();
    if (g_terminate_signal) throw Terminated{g_terminate_signal};
    return code;
  }

  std::string GetEnv(std::string_view name) override {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
  }
  int ChangeDir(const std::string& path) override {
    if (path.empty()) return dos::kPathNotFound;
    if (::chdir(path.c_str()) != 0)
      return errno == ENOENT ? dos::kPathNotFound : DosErrorFromErrno(errno, false);
    return 0;
  }
  std::string SuiteDir() override { return workshop_dir_; }
  std::string ConfineDir() override { return settings_.confine_dir; }
  std::string TerminalType() override { return GetEnv("TERM"); }
  std::pair<int, int> TerminalSize() override { return QuerySize(); }

  // Raw mode, no echo, no signals from keys: Ctrl-C arrives as byte 3.
  bool TakeTerminal() {
    if (!have_mode_) return false;
    struct termios raw = found_mode_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return SetMode(raw);
  }

  void SetFoundMode(const struct termios& mode) {
    found_mode_ = mode;
    have_mode_ = true;
  }

  // Gives the terminal back as it was found. A run ended by a signal has
  // not written its closing lines: the shell's prompt goes below the picture.
  void Release(bool by_signal) {
    SettleEscape();
    Flush();
    if (root_ && by_signal)
      GiveTerminalBack();
    else if (root_ && !terminal_gone_) {
      WriteAll(STDOUT_FILENO, "\x1b[0m\x1b[?25h", 10);
      screen_->shown_attr = -1;
    }
    if (have_mode_) SetMode(found_mode_);
  }

 private:
  // On a terminal smaller than the screen, one notice in its middle instead
  // of a picture that wraps and scrolls.
  void CheckSize() {
    auto [cols, lines] = QuerySize();
    // A size the terminal does not report is taken as large enough.
    too_small_ = cols > 0 && lines > 0 && (cols < kColumns || lines < kLines);
  }

  void ShowTooSmallNotice() {
    auto [cols, lines] = QuerySize();
    std::string text = "Agrande la terminal a 80x25";
    if (static_cast<int>(text.size()) > cols) text.resize(static_cast<size_t>(cols));
    const int x = (cols - static_cast<int>(text.size())) / 2 + 1;
    const int y = (lines + 1) / 2;
    std::string out =
        "\x1b[0m\x1b[H\x1b[2J\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H" + text;
    screen_->shown_attr = -1;
    screen_->shown_valid = 0;  // whatever it showed is gone
    if (!WriteAll(STDOUT_FILENO, out.data(), out.size())) terminal_gone_ = true;
    notice_shown_ = true;
  }

  // Ctrl-Z or a stop from outside: the terminal goes back to the mode the
  // run found, below the picture, and the whole run stops as a shell job
  // does; the shell's fg resumes it.
  void SuspendRun() {
    KeepPendingKeys();
    GiveTerminalBack();
    StopLikeAJob(/*whole_run=*/true);
    suspend_typed_ = false;  // a second Ctrl-Z read with the first is the same stop
    RetakeTerminal();
  }

  // Keys typed but not yet read stay this program's: once the terminal is
  // in normal mode again they would become the shell's input line.
  void KeepPendingKeys() {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    while (!terminal_gone_ && ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN)) {
      uint8_t buf[256];
      const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
      if (got <= 0) break;
      std::string keys;
      for (ssize_t i = 0; i < got; ++i) decoder_.Feed(buf[i], milliseconds{0}, keys);
      for (char k : keys) PushKey(static_cast<uint8_t>(k));
    }
  }

  void GiveTerminalBack() {
    SettleEscape();
    if (terminal_gone_) return;
    const int lines = QuerySize().second;
    std::string out =
        "\x1b[0m\x1b[?7h\x1b[?25h\x1b[" + std::to_string(lines > 0 ? lines : kLines) + ";1H\r\n";
    WriteAll(STDOUT_FILENO, out.data(), out.size());
    screen_->shown_attr = -1;
    screen_->shown_valid = 0;
    if (screen_->has_original_mode) SetMode(screen_->original_mode);
  }

  // Back in the foreground: this program's mode again and the whole screen,
  // at whatever size the terminal now has.
  void RetakeTerminal() {
    g_continued = 0;
    TakeTerminal();
    screen_->shown_attr = -1;
    screen_->shown_valid = 0;
    g_resized = 1;
    Flush();
  }

  // An outside program (or a child that died) may have left the terminal in
  // any state: in the alternate screen, with the cursor hidden, a scrolling
  // region or no autowrap. Put back what the suite relies on and repaint
  // everything at the next flush.
  void ResetAfterOutsider() {
    static constexpr char kSane[] = "\x1b[0m\x1b[?1049l\x1b[r\x1b[?7h\x1b[?25h";
    if (!terminal_gone_) WriteAll(STDOUT_FILENO, kSane, sizeof kSane - 1);
    screen_->shown_attr = -1;
    screen_->shown_valid = 0;
  }

  // Keys already read from the terminal belong to the program that reads
  // next, through the shared key buffer. An escape prefix still waiting for
  // the rest of its sequence is settled as typed, not lost with this
  // program's decoder; before a start it first gets its time to complete.
  void HandOverKeys() {
    const auto until = Clock::now() + kEscTimeout;
    while (decoder_.EscapePending() && !terminal_gone_) {
      auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      if (left.count() <= 0) break;
      Pump(static_cast<int>(left.count()));
    }
    SettleEscape();
  }
  void SettleEscape() {
    if (!decoder_.EscapePending()) return;
    std::string keys;
    decoder_.Idle(kEscTimeout, keys);
    for (char k : keys) PushKey(static_cast<uint8_t>(k));
  }

  uint8_t PopKey() {
    uint8_t k = screen_->typeahead[0];
    std::memmove(screen_->typeahead, screen_->typeahead + 1, --screen_->typeahead_len);
    return k;
  }

  void PushKey(uint8_t k) {
    if (k == kSuspendKey) {
      suspend_typed_ = true;
      return;
    }
    if (break_check_ && k == kBreakKey) {
      break_pending_ = true;
      return;
    }
    if (screen_->typeahead_len < sizeof screen_->typeahead)
      screen_->typeahead[screen_->typeahead_len++] = k;
  }

  bool Ready(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
    return ::poll(fds, 2, timeout_ms) > 0;
  }

  void HandleSignals() {
    DrainSignalPipe();
    if (g_terminate_signal) throw Terminated{g_terminate_signal};
    if (g_stop_requested) {
      if (StopCameFromTheRun()) {
        StopLikeAJob(/*whole_run=*/false);
        RetakeTerminal();
      } else {
        SuspendRun();
      }
    }
    if (g_continued) RetakeTerminal();  // continued after a stop from outside (SIGSTOP)
    if (g_interrupted) {
      g_interrupted = 0;
      PushKey(kBreakKey);  // SIGINT from outside counts as Ctrl-C typed
    }
    if (g_resized) Flush();
  }

  // Waits up to timeout_ms (-1: forever) for input or a signal and decodes
  // what arrived into the key buffer.
  void Pump(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
    int n = ::poll(fds, 2, timeout_ms);
    auto now = Clock::now();
    auto since = std::chrono::duration_cast<milliseconds>(now - last_input_);
    if (n < 0) {
      if (errno == EINTR) HandleSignals();
      return;
    }
    if (fds[1].revents) HandleSignals();
    std::string keys;
    if (fds[0].revents & POLLIN) {
      uint8_t buf[256];
      ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
      if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        terminal_gone_ = true;
        throw Terminated{SIGHUP};
      }
      for (ssize_t i = 0; i < got; ++i) {
        decoder_.Feed(buf[i], i == 0 ? since : milliseconds{0}, keys);
      }
      last_input_ = now;
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminal_gone_ = true;
      throw Terminated{SIGHUP};
    } else if (decoder_.EscapePending()) {
      decoder_.Idle(since, keys);
      last_input_ = now;
    }
    for (char k : keys) PushKey(static_cast<uint8_t>(k));
    if (suspend_typed_) {
      suspend_typed_ = false;
      SuspendRun();
    }
  }

  // An interactive shell makes its own process group the terminal's
  // foreground and gives it back when it exits; killed, it leaves the
  // foreground to a group that is gone, and every read of ours would fail as
  // if the terminal had vanished. Take it back.
  static void ReclaimForeground() {
    const pid_t own = ::getpgrp();
    if (::tcgetpgrp(STDIN_FILENO) == own) return;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &old);
    (void)::tcsetpgrp(STDIN_FILENO, own);
    ::sigaction(SIGTTOU, &old, nullptr);
  }

  // Starts path (argv[0] = name) and waits; returns 0 or a DOS code.
  int Spawn(const std::string& path, const std::string& name, bool ours, int& status) {
    // Environment for the child: ours get the screen segment's descriptor,
    // outside programs nothing of the suite's.
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, kScreenFdVar, std::strlen(kScreenFdVar)) != 0 ||
          (*e)[std::strlen(kScreenFdVar)] != '=')
        env_store.emplace_back(*e);
    if (ours) env_store.push_back(std::string(kScreenFdVar) + "=" + std::to_string(screen_fd_));
    std::vector<char*> envp;
    for (auto& s : env_store) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = name;
    char* argv[] = {arg0.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return dos::kTooManyOpenFiles;
    // While a child runs, keyboard signals belong to it (a shell in normal
    // mode gets Ctrl-C; so would we, as its process group). Ctrl-\\ is told
    // apart from a SIGQUIT sent to us in OnSignal.
    struct sigaction ignore {
    }, old_int{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    g_waiting_for_child = 1;

    const bool foreground = ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    // Signals wait while the child is made: one for us arrives once its pid
    // is known and is passed on; one sent to the child before its exec meets
    // the default handlers, not a copy of ours.
    sigset_t all, old_mask;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old_mask);
    // An end asked for before the start: the child is not started at all.
    pid_t pid = g_terminate_signal ? -2 : ::fork();
    if (pid == 0) {
      ::close(report[0]);
      DefaultSignalHandlers();
      ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
      if (ours) ::fcntl(screen_fd_, F_SETFD, 0);
      ::execve(path.c_str(), argv, envp.data());
      int err = errno;
      (void)!::write(report[1], &err, sizeof err);
      ::_exit(127);
    }
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::close(report[1]);
    int code = 0;
    if (pid == -2) {
      // Terminated is thrown by the caller.
    } else if (pid < 0) {
      code = dos::kTooManyOpenFiles;
    } else {
      int err = 0;
      ssize_t got;
      do {
        got = ::read(report[0], &err, sizeof err);
      } while (got < 0 && errno == EINTR);
      if (got == sizeof err) code = err == ENOENT ? dos::kFileNotFound : dos::kAccessDenied;
      WaitForChild(pid, ours, status);
      if (foreground) ReclaimForeground();
    }
    ::close(report[0]);
    g_waiting_for_child = 0;
    ::sigaction(SIGINT, &old_int, nullptr);
    return code;
  }

  // Waits for the child to end. The child holds the terminal, so a SIGTERM,
  // SIGHUP or SIGQUIT for this program is passed on to it first; one that
  // has not ended after kChildGrace is killed. A stop of the run is followed
  // as the active program follows it, except while an outside interpreter
  // runs: its jobs are its own business.
  void WaitForChild(pid_t pid, bool ours, int& status) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    int passed_on = 0;
    Clock::time_point kill_at{};
    for (;;) {
      if (g_terminate_signal && !passed_on) {
        passed_on = g_terminate_signal;
        ::kill(pid, passed_on);
        kill_at = Clock::now() + kChildGrace;
      }
      if (g_stop_requested) {
        if (StopCameFromTheRun()) {
          StopLikeAJob(/*whole_run=*/false);
        } else if (ours) {
          GiveTerminalBack();
          StopLikeAJob(/*whole_run=*/true);
        }
        g_stop_requested = 0;
      }
      g_continued = 0;  // the child that holds the terminal takes it back
      if (pidfd < 0) {
        // No process descriptors (an old kernel): a signal interrupts the wait.
        if (::waitpid(pid, &status, 0) == pid) return;
        if (errno != EINTR) return;
        continue;
      }
      int timeout = -1;
      if (passed_on > 0) {
        const auto left = std::chrono::duration_cast<milliseconds>(kill_at - Clock::now());
        timeout = static_cast<int>(std::max<long>(0, left.count()));
      }
      pollfd fds[2] = {{pidfd, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
      const int n = ::poll(fds, 2, timeout);
      if (n < 0 && errno != EINTR) break;
      if (n > 0 && fds[1].revents) DrainSignalPipe();
      if (n > 0 && fds[0].revents) break;
      if (n == 0 && passed_on > 0) {
        ::kill(pid, SIGKILL);
        passed_on = -1;
      }
    }
    ::close(pidfd);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  std::string program_;
  SharedScreen* screen_;
  bool root_;
  int screen_fd_;
  Settings settings_;
  ToneLog tone_log_;
  std::unique_ptr<Speaker> speaker_;
  std::string program_dir_;   // where the suite's programs are started from
  std::string workshop_dir_;  // where the user's files are kept ("c:\equipos")
  RenderCaps caps_;
  KeyDecoder decoder_;
  std::string out_;
  Clock::time_point last_input_;
  Clock::time_point last_break_look_{};
  struct termios found_mode_ {};
  bool have_mode_ = false;
  bool break_check_ = true;
  bool break_pending_ = false;
  bool terminal_gone_ = false;
  bool too_small_ = false;
  bool notice_shown_ = false;
  bool suspend_typed_ = false;
};

// Maps the run's shared screen named by the environment, or makes a new one.
SharedScreen* JoinScreen(int& fd, bool& root) {
  if (const char* v = std::getenv(kScreenFdVar)) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    struct stat st {};
    if (end && *end == '\0' && n >= 0 && n < 1 << 20 && ::fstat(static_cast<int>(n), &st) == 0 &&
        st.st_size == static_cast<off_t>(sizeof(SharedScreen))) {
      void* p = ::mmap(nullptr, sizeof(SharedScreen), PROT_READ | PROT_WRITE, MAP_SHARED,
                       static_cast<int>(n), 0);
      if (p != MAP_FAILED) {
        auto* s = static_cast<SharedScreen*>(p);
        if (s->magic == SharedScreen::kMagic && s->size == sizeof(SharedScreen)) {
          fd = static_cast<int>(n);
          ::fcntl(fd, F_SETFD, FD_CLOEXEC);
          root = false;
          return s;
        }
        ::munmap(p, sizeof(SharedScreen));
      }
    }
  }
  ::unsetenv(kScreenFdVar);
  fd = ::memfd_create("zolan-screen", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, sizeof(SharedScreen)) != 0) return nullptr;
  void* p = ::mmap(nullptr, sizeof(SharedScreen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  root = true;
  auto* s = new (p) SharedScreen();
  s->video.Fill(Cell{' ', kNormalAttr});
  s->shown.Fill(Cell{' ', kNormalAttr});
  s->shown_valid = 0;  // the first flush clears the terminal
  return s;
}

}  // namespace

int Main(int argc, char** argv, const char* program_name, void (*body)()) {
  (void)argc;
  (void)argv;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: este programa necesita una terminal (entrada y salida).\n",
                 program_name);
    return 1;
  }
  int screen_fd = -1;
  bool root = false;
  SharedScreen* screen = JoinScreen(screen_fd, root);
  if (!screen) {
    std::fprintf(stderr, "%s: no se pudo crear la memoria de pantalla: %s\n", program_name,
                 std::strerror(errno));
    return 1;
  }
  // A run starts only on a terminal large enough; a program started inside
  // a run that has since shrunk shows the notice to enlarge it instead.
  auto [cols, lines] = QuerySize();
  if (root && (cols < kColumns || lines < kLines)) {
    std::fprintf(stderr,
                 "%s: la terminal mide %dx%d; se necesitan al menos 80 columnas y 25 líneas.\n",
                 program_name, cols, lines);
    return 1;
  }
  std::string workshop_error;
  std::string workshop = EnterWorkshop(workshop_error);
  if (workshop.empty()) {
    std::fprintf(stderr, "%s: no se pudo entrar en la carpeta de trabajo: %s\n", program_name,
                 workshop_error.c_str());
    return 1;
  }
  ++screen->programs_started;

  // Set-up, undone in reverse order on the way out.
  struct termios found {};
  bool have_mode = ::tcgetattr(STDIN_FILENO, &found) == 0;
  if (root) {
    screen->original_mode = found;
    screen->has_original_mode = have_mode;
    TerminalTraits traits = LookUpTerminal();
    screen->can_repeat = traits.can_repeat;
    screen->pending_wrap = traits.pending_wrap;
    screen->erase_in_colour = traits.erase_in_colour;
  }
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "%s: %s\n", program_name, std::strerror(errno));
    return 1;
  }
  g_fatal_screen = screen;
  g_fatal_mode = found;
  g_fatal_has_mode = have_mode;
  InstallSignalHandlers();

  int exit_code = 0;
  int terminate_signal = 0;
  {
    TerminalBackend backend(program_name, screen, root, screen_fd, std::move(workshop));
    if (have_mode) {
      backend.SetFoundMode(found);
      backend.TakeTerminal();
    }
    try {
      if (root) backend.Flush();  // a run starts on a cleared terminal
      exit_code = RunProgram(backend, program_name, body);
    } catch (const Terminated& t) {
      terminate_signal = t.signal;
    }
    backend.Release(terminate_signal != 0);
  }
  DefaultSignalHandlers();
  g_fatal_screen = nullptr;
  if (terminate_signal) {
    ::signal(terminate_signal, SIG_DFL);
    ::raise(terminate_signal);
  }
  return exit_code & 0xFF;
}

}  // namespace kit::posix
