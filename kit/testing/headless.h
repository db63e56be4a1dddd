// A console without a terminal, for tests: an in-memory screen, scripted
// keys, a virtual clock, recorded tones and recorded program starts. Programs
// registered by name run nested in the same test when started, so a family
// menu and its calculator are tested together.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/backend.h"
#include "kit/dos/console.h"

namespace kit::testing {

// Thrown when a program waits for a key and the script has none left.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ToneEvent {
  enum Kind { kSound, kNoSound, kDelay } kind;
  unsigned value;  // Hz for kSound, ms for kDelay
  bool operator==(const ToneEvent&) const = default;
};
std::string ToString(const ToneEvent& e);
// How gtest prints an event ("sound 500", "delay 50", "nosound") in a failed
// comparison of tones.
void PrintTo(const ToneEvent& e, std::ostream* os);

class HeadlessConsole final : public Backend {
 public:
  HeadlessConsole();

  // ---- the script of keys
  HeadlessConsole& Type(std::string_view utf8_text);  // each character as its key
  HeadlessConsole& Key(uint8_t code);                 // one plain key code
  HeadlessConsole& Extended(uint8_t scan);            // 0, then the scan code
  HeadlessConsole& Enter() { return Key(kEnterKey); }
  HeadlessConsole& Esc() { return Key(kEscKey); }
  HeadlessConsole& Up() { return Extended(scan::kUp); }
  HeadlessConsole& Down() { return Extended(scan::kDown); }
  HeadlessConsole& Left() { return Extended(scan::kLeft); }
  HeadlessConsole& Right() { return Extended(scan::kRight); }
  // A Ctrl-Break typed at this point of the script (byte 3).
  HeadlessConsole& CtrlBreak() { return Key(kBreakKey); }
  // Keys by name, blank-separated: "Up" "Dn" "Lt" "Rt" "PgUp" "PgDn" "Home"
  // "End" "F1" ... "F10" are extended keys (0 and the scan code); "Ent",
  // "Esc", "Spc" and "Brk" (Ctrl-Break) plain keys; any other word is typed
  // as it stands: Keys("S Up Ent s 150000 Ent").
  HeadlessConsole& Keys(std::string_view script);
  size_t KeysLeft() const { return keys_.size() - next_key_; }

  // ---- programs
  // Runs a program body on this console, as the posix entry would.
  int Run(std::string_view name, void (*body)());
  // Programs that Exec finds by this name (case and .exe/.com ignored).
  void Register(std::string_view name, void (*body)());
  // Exec of an unregistered name returns this code (default 2, not found).
  void SetMissingCode(int code) { missing_code_ = code; }
  const std::vector<std::string>& Starts() const { return starts_; }  // names as asked
  std::map<std::string, int> exit_codes;  // exit code of each nested run, by name

  // ---- the shell, environment, directories
  void SetShellResult(int code) { shell_result_ = code; }
  const std::vector<std::string>& ShellStarts() const { return shell_starts_; }
  void SetEnv(std::string name, std::string value) { env_[std::move(name)] = std::move(value); }
  const std::vector<std::string>& DirChanges() const { return dir_changes_; }
  void SetSuiteDir(std::string dir) { suite_dir_ = std::move(dir); }
  void SetConfineDir(std::string dir) { confine_dir_ = std::move(dir); }

  // ---- the clock: starts at the set time and moves only with Delay
  void SetTime(TimeOfDay t);
  void SetDate(CalendarDate d) { date_ = d; }
  void Advance(std::chrono::milliseconds ms) { now_ms_ += ms.count(); }

  // ---- what happened
  const std::vector<ToneEvent>& Tones() const { return tones_; }
  // Called at every Delay, after the clock moved: a test looks at a
  // message while it is on the screen, before the program wipes it.
  std::function<void()> on_delay;
  void ClearTones() { tones_.clear(); }
  // Line y (1-25) of the screen as UTF-8, trailing blanks kept.
  std::string Line(int y) const;
  // Text of `width` cells from (x, y), 1-based screen positions.
  std::string Text(int x, int y, int width) const;
  uint8_t AttrAt(int x, int y) const;
  uint8_t CharAt(int x, int y) const;
  std::pair<int, int> Cursor() const;  // 1-based screen position
  // 25 lines of characters, a separator, 25 lines of the attribute map (one
  // character a cell, '.' for light grey on black, letters by the legend
  // line that follows), then the cursor.
  std::string Snapshot() const;
  // Only the characters: 25 lines.
  std::string ScreenText() const;
  int flushes = 0;

  // ---- Backend
  SharedScreen& Screen() override { return screen_; }
  void Flush() override { ++flushes; }
  std::optional<uint8_t> ReadKeyByte(bool wait) override;
  void SetBreakCheck(bool on) override {
    break_check_ = on;
    if (!on) break_pending_ = false;  // as on a terminal: see kit/posix/terminal_backend.cpp
  }
  bool TakeBreak() override;
  void DropTypeahead() override { screen_.typeahead_len = 0; }
  void Sound(unsigned hz) override { tones_.push_back({ToneEvent::kSound, hz}); }
  void NoSound() override { tones_.push_back({ToneEvent::kNoSound, 0}); }
  void Delay(std::chrono::milliseconds ms) override;
  TimeOfDay Time() override;
  CalendarDate Date() override { return date_; }
  int StartProgram(std::string_view name) override;
  int StartShell(std::string_view path) override;
  std::string GetEnv(std::string_view name) override;
  int ChangeDir(const std::string& path) override;
  std::string SuiteDir() override { return suite_dir_; }
  std::string ConfineDir() override { return confine_dir_; }
  std::string TerminalType() override { return "xterm-256color"; }
  std::pair<int, int> TerminalSize() override { return {80, 25}; }

 private:
  SharedScreen screen_;
  std::vector<uint8_t> keys_;
  size_t next_key_ = 0;
  bool break_check_ = true;
  bool break_pending_ = false;
  int idle_polls_ = 0;
  std::map<std::string, void (*)()> programs_;
  std::vector<std::string> starts_;
  int missing_code_ = 2;
  int shell_result_ = 0;
  std::vector<std::string> shell_starts_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> dir_changes_;
  std::string suite_dir_;
  std::string confine_dir_;
  long long now_ms_ = 10LL * 3600 * 1000;  // 10:00:00.00
  CalendarDate date_{2026, 12, 23, 3};
  std::vector<ToneEvent> tones_;
};

// Root opens any file for writing and writes into any directory. Tests of
// refused writes run their program inside this guard, which takes an ordinary
// user's rights (nobody) for its life when the test runs as root.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser();
  ~AsOrdinaryUser();
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool dropped_ = false;
};

// Makes a fresh temporary directory current for the life of the object.
// Its mode lets an ordinary user (AsOrdinaryUser) work in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace kit::testing
