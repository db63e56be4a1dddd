// The console's backend on a real terminal: draws video memory through the
// renderer, reads and decodes keys, sounds tones, starts programs and
// serves the signals of the run (stop, continue, resize, interrupt, end).
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>
#include <string>

#include "kit/core/backend.h"
#include "kit/core/charset.h"
#include "kit/core/keys.h"
#include "kit/core/render.h"
#include "kit/core/settings.h"
#include "kit/core/speaker.h"
#include "kit/posix/tone_log.h"

namespace kit::posix {

// Where the backend runs: what Main found before it.
struct TerminalPlace {
  std::string program;       // the program's name, for the tone log
  SharedScreen* screen;      // the run's shared screen
  bool root;                 // this program started the run
  int screen_fd;             // the shared screen's segment, passed to children of ours
  std::string program_dir;   // where the suite's programs are started from
  std::string workshop_dir;  // where the user's files are kept ("c:\equipos")
};

// The notice a terminal of `cols` columns shows while it is too small.
std::string_view TooSmallNotice(int cols);

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(TerminalPlace place);

  SharedScreen& Screen() override { return *screen_; }
  void Flush() override;
  std::optional<uint8_t> ReadKeyByte(bool wait) override;
  void SetBreakCheck(bool on) override;
  bool TakeBreak() override;
  void DropTypeahead() override;
  void Sound(unsigned hz) override;
  void NoSound() override;
  void Delay(std::chrono::milliseconds ms) override;
  TimeOfDay Time() override;
  CalendarDate Date() override;
  int StartProgram(std::string_view name) override;
  int StartShell(std::string_view path) override;
  std::string GetEnv(std::string_view name) override;
  int ChangeDir(const std::string& path) override;
  std::string SuiteDir() override { return workshop_dir_; }
  std::string ConfineDir() override { return settings_.confine_dir; }
  std::string TerminalType() override { return GetEnv("TERM"); }
  std::pair<int, int> TerminalSize() override;
  bool EndingFromOutside() override;

  // The mode the terminal was found in, given back at Release.
  void SetFoundMode(const struct termios& mode);
  // Raw mode (RawMode of the found one); false when there is no mode.
  bool TakeTerminal();
  // Gives the terminal back as it was found. A run ended by a signal has
  // not written its closing lines: the shell's prompt goes below the picture.
  void Release(bool by_signal);

 private:
  using Clock = std::chrono::steady_clock;

  void CheckSize();
  void ShowTooSmallNotice();
  void SuspendRun();
  void KeepPendingKeys();
  void RefuseUntypable();
  void GiveTerminalBack();
  void RetakeTerminal();
  void ResetAfterOutsider();
  void HandOverKeys();
  void SettleEscape();
  uint8_t PopKey();
  void PushKey(uint8_t k);
  bool Ready(int timeout_ms);
  void HandleSignals();
  void Pump(int timeout_ms);
  int Start(const std::string& path, const std::string& name, bool ours, int& status);

  std::string program_;
  SharedScreen* screen_;
  bool root_;
  int screen_fd_;
  Settings settings_;
  ToneLog tone_log_;
  std::unique_ptr<Speaker> speaker_;
  std::string program_dir_;   // where the suite's programs are started from
  std::string workshop_dir_;  // where the user's files are kept ("c:\equipos")
  GlyphTable glyphs_;         // the run's character set (the shared screen's)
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

}  // namespace kit::posix
