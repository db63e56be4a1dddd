// What the console needs from its host. The posix backend drives a real
// terminal; the headless backend of kit/testing drives scripted tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/screen.h"

namespace kit {

struct TimeOfDay {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct CalendarDate {
  uint16_t year = 1980, month = 1, day = 1, day_of_week = 2;  // 0 = Sunday
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Video memory (and, on a terminal, what it shows) for this run.
  virtual SharedScreen& Screen() = 0;
  // Sends the changed cells and the cursor to the terminal in one write.
  virtual void Flush() = 0;

  // Next key byte; waits when `wait`, else returns nullopt if none is typed.
  virtual std::optional<uint8_t> ReadKeyByte(bool wait) = 0;
  // Break check on: a typed Ctrl-C (or SIGINT) is a break, not a key.
  virtual void SetBreakCheck(bool on) = 0;
  // True once when a break has happened since the last call.
  virtual bool TakeBreak() = 0;
  // Empties the key buffer.
  virtual void DropTypeahead() = 0;

  virtual void Sound(unsigned hz) = 0;
  virtual void NoSound() = 0;
  virtual void Delay(std::chrono::milliseconds ms) = 0;

  virtual TimeOfDay Time() = 0;
  virtual CalendarDate Date() = 0;

  // Starts a program of the suite found in the suite's program folder (never
  // in the current directory or on the PATH) and waits; 0, or 2 not found,
  // 5 not executable.
  virtual int StartProgram(std::string_view name) = 0;
  // Hands the terminal to an outside command interpreter in normal mode, waits
  // and takes it back; 0, or the DOS code why it could not start.
  virtual int StartShell(std::string_view path) = 0;

  virtual std::string GetEnv(std::string_view name) = 0;
  // Makes a host directory current; 0 or a DOS error code.
  virtual int ChangeDir(const std::string& path) = 0;
  // The workshop folder, where the suite keeps the user's files and every
  // program runs ("c:\equipos"; kit/core/workshop.h).
  virtual std::string SuiteDir() = 0;
  // The directory every file name must stay inside (ZOLAN_CONFINE); empty
  // when names go where they lead.
  virtual std::string ConfineDir() { return {}; }
  // True while the program is being ended from outside (on a terminal: a
  // SIGTERM, SIGHUP or SIGQUIT, or the terminal gone): it unwinds without
  // taking its own way out, and undoes what that way out would have.
  virtual bool EndingFromOutside() { return false; }
  // Terminal type and size, for the system information screen.
  virtual std::string TerminalType() = 0;
  virtual std::pair<int, int> TerminalSize() = 0;  // columns, lines
};

}  // namespace kit
