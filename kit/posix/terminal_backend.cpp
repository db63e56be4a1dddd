#include "kit/posix/terminal_backend.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/core/doserror.h"
#include "kit/dos/host_files.h"
#include "kit/posix/programfile.h"
#include "kit/posix/signals.h"
#include "kit/posix/spawn.h"
#include "kit/posix/terminal.h"

namespace kit::posix {
namespace {

using std::chrono::milliseconds;

constexpr uint8_t kSuspendKey = 26;  // Ctrl-Z

}  // namespace

TerminalBackend::TerminalBackend(TerminalPlace place)
    : program_(std::move(place.program)),
      screen_(place.screen),
      root_(place.root),
      screen_fd_(place.screen_fd),
      settings_(ReadSettings()),
      tone_log_(settings_.tone_log, program_),
      speaker_(settings_.sound == Settings::Sound::kOff ? nullptr : MakeSpeaker(settings_)),
      program_dir_(std::move(place.program_dir)),
      workshop_dir_(std::move(place.workshop_dir)),
      glyphs_(screen_->charset) {
  caps_.glyphs = &glyphs_;
  decoder_.SetCharset(screen_->charset.charset);
  caps_.repeat = screen_->repeat;
  caps_.pending_wrap = screen_->pending_wrap != 0;
  caps_.erase_in_colour = screen_->erase_in_colour != 0;
  last_input_ = Clock::now();
  CheckSize();
}

// ---- the screen

void TerminalBackend::Flush() {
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
  if (!WriteAll(STDOUT_FILENO, out_)) {
    terminal_gone_ = true;
    return;
  }
  screen_->shown_valid = 1;
}

// The notice that fits in `cols` columns: shorter forms keep the size, the
// part that matters; none is cut (a cut size names the wrong one).
std::string_view TooSmallNotice(int cols) {
  for (std::string_view text : {"Agrande la terminal a 80x25", "Agrande a 80x25", "80x25"})
    if (static_cast<int>(text.size()) <= cols) return text;
  return "";
}

// On a terminal smaller than the screen, one notice in its middle instead
// of a picture that wraps and scrolls.
void TerminalBackend::CheckSize() {
  auto [cols, lines] = QuerySize();
  // A size the terminal does not report is taken as large enough.
  too_small_ = cols > 0 && lines > 0 && (cols < kColumns || lines < kLines);
}

void TerminalBackend::ShowTooSmallNotice() {
  auto [cols, lines] = QuerySize();
  const std::string text(TooSmallNotice(cols));
  const int x = (cols - static_cast<int>(text.size())) / 2 + 1;
  const int y = (lines + 1) / 2;
  std::string out = std::string(restore::kClearPage) + "\x1b[" + std::to_string(y) + ";" +
                    std::to_string(x) + "H" + text;
  screen_->shown_attr = -1;
  screen_->shown_valid = 0;  // whatever it showed is gone
  if (!WriteAll(STDOUT_FILENO, out)) terminal_gone_ = true;
  notice_shown_ = true;
}

std::pair<int, int> TerminalBackend::TerminalSize() {
  return QuerySize();
}

bool TerminalBackend::EndingFromOutside() {
  return g_terminate_signal != 0 || terminal_gone_;
}

// ---- keys

std::optional<uint8_t> TerminalBackend::ReadKeyByte(bool wait) {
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

void TerminalBackend::SetBreakCheck(bool on) {
  break_check_ = on;
  // A break read while the check was on but not yet acted on goes with it:
  // left pending, no key would ever be handed out again.
  if (!on) break_pending_ = false;
}

bool TerminalBackend::TakeBreak() {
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

void TerminalBackend::DropTypeahead() {
  screen_->typeahead_len = 0;
  decoder_.Reset();
}

// Keys already read from the terminal belong to the program that reads
// next, through the shared key buffer. An escape prefix still waiting for
// the rest of its sequence is settled as typed, not lost with this
// program's decoder; before a start it first gets its time to complete.
void TerminalBackend::HandOverKeys() {
  const auto until = Clock::now() + kEscTimeout;
  while (decoder_.EscapePending() && !terminal_gone_) {
    auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    Pump(static_cast<int>(left.count()));
  }
  SettleEscape();
}

void TerminalBackend::SettleEscape() {
  if (!decoder_.EscapePending()) return;
  std::string keys;
  decoder_.Idle(kEscTimeout, keys);
  for (char k : keys) PushKey(static_cast<uint8_t>(k));
}

uint8_t TerminalBackend::PopKey() {
  uint8_t k = screen_->typeahead[0];
  std::memmove(screen_->typeahead, screen_->typeahead + 1, --screen_->typeahead_len);
  return k;
}

void TerminalBackend::PushKey(uint8_t k) {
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

bool TerminalBackend::Ready(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
  return ::poll(fds, 2, timeout_ms) > 0;
}

// Waits up to timeout_ms (-1: forever) for input or a signal and decodes
// what arrived into the key buffer.
void TerminalBackend::Pump(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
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
  RefuseUntypable();
  if (suspend_typed_) {
    suspend_typed_ = false;
    SuspendRun();
  }
}

// A character typed that the screens' set has not is refused with the
// terminal's bell, so that it is not lost unnoticed.
void TerminalBackend::RefuseUntypable() {
  if (decoder_.TakeRefused() && !terminal_gone_) WriteAll(STDOUT_FILENO, "\a");
}

// ---- signals and job control

void TerminalBackend::HandleSignals() {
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

// Ctrl-Z or a stop from outside: the terminal goes back to the mode the
// run found, below the picture, and the whole run stops as a shell job
// does; the shell's fg resumes it.
void TerminalBackend::SuspendRun() {
  KeepPendingKeys();
  GiveTerminalBack();
  StopLikeAJob(/*whole_run=*/true);
  suspend_typed_ = false;  // a second Ctrl-Z read with the first is the same stop
  RetakeTerminal();
}

// Keys typed but not yet read stay this program's: once the terminal is
// in normal mode again they would become the shell's input line.
void TerminalBackend::KeepPendingKeys() {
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

// ---- the terminal's mode

void TerminalBackend::SetFoundMode(const struct termios& mode) {
  found_mode_ = mode;
  have_mode_ = true;
}

bool TerminalBackend::TakeTerminal() {
  if (!have_mode_) return false;
  return SetMode(RawMode(found_mode_));
}

void TerminalBackend::Release(bool by_signal) {
  SettleEscape();
  Flush();
  if (root_ && by_signal)
    GiveTerminalBack();
  else if (root_ && !terminal_gone_) {
    WriteAll(STDOUT_FILENO, restore::kPlain);
    screen_->shown_attr = -1;
  }
  if (have_mode_) SetMode(found_mode_);
}

void TerminalBackend::GiveTerminalBack() {
  SettleEscape();
  if (terminal_gone_) return;
  const int lines = QuerySize().second;
  std::string out = std::string(restore::kGiveBack) + "\x1b[" +
                    std::to_string(lines > 0 ? lines : kLines) + ";1H\r\n";
  WriteAll(STDOUT_FILENO, out);
  screen_->shown_attr = -1;
  screen_->shown_valid = 0;
  SetRunMode(*screen_);
}

// Back in the foreground: this program's mode again and the whole screen,
// at whatever size the terminal now has.
void TerminalBackend::RetakeTerminal() {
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
void TerminalBackend::ResetAfterOutsider() {
  if (!terminal_gone_) WriteAll(STDOUT_FILENO, restore::kAfterOutsider);
  screen_->shown_attr = -1;
  screen_->shown_valid = 0;
}

// ---- tones and time

void TerminalBackend::Sound(unsigned hz) {
  tone_log_.Sound(hz);
  if (speaker_) speaker_->Sound(hz);
}

void TerminalBackend::NoSound() {
  tone_log_.NoSound();
  if (speaker_) speaker_->NoSound();
}

void TerminalBackend::Delay(milliseconds ms) {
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

TimeOfDay TerminalBackend::Time() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  ::localtime_r(&ts.tv_sec, &t);
  return TimeOfDay{static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
                   static_cast<uint16_t>(t.tm_sec), static_cast<uint16_t>(ts.tv_nsec / 10'000'000)};
}

CalendarDate TerminalBackend::Date() {
  time_t now = ::time(nullptr);
  tm t{};
  ::localtime_r(&now, &t);
  return CalendarDate{static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                      static_cast<uint16_t>(t.tm_mday), static_cast<uint16_t>(t.tm_wday)};
}

// ---- programs, the interpreter, the environment

int TerminalBackend::StartProgram(std::string_view name) {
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
  int code = Start(path, *file, /*ours=*/true, status);
  TakeTerminal();
  if (g_terminate_signal) throw Terminated{g_terminate_signal};
  if (code != 0) return code;
  // A child that was not one of ours, or that died, may have left the
  // terminal showing anything: repaint from scratch.
  if (screen_->programs_started == started_before || WIFSIGNALED(status)) ResetAfterOutsider();
  return 0;
}

int TerminalBackend::StartShell(std::string_view path) {
  if (!settings_.shell_allowed) return dos::kFileNotFound;
  std::string shell(path);
  if (shell.empty()) shell = ReadHostShell();
  HandOverKeys();
  // Normal mode for the interpreter, colours back to the terminal's own.
  if (!terminal_gone_) {
    WriteAll(STDOUT_FILENO, restore::kPlain);
    screen_->shown_attr = -1;
    SetRunMode(*screen_);
  }
  int status = 0;
  int code = Start(shell, shell, /*ours=*/false, status);
  TakeTerminal();
  ResetAfterOutsider();
  if (g_terminate_signal) throw Terminated{g_terminate_signal};
  return code;
}

int TerminalBackend::Start(const std::string& path, const std::string& name, bool ours,
                           int& status) {
  SpawnRequest request{path, name, ours, screen_fd_, [this] { GiveTerminalBack(); }};
  return Spawn(request, status);
}

std::string TerminalBackend::GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

int TerminalBackend::ChangeDir(const std::string& path) {
  if (path.empty()) return dos::kPathNotFound;
  if (::chdir(path.c_str()) != 0)
    return errno == ENOENT ? dos::kPathNotFound : host::ErrorCode(errno, false);
  return 0;
}

}  // namespace kit::posix
