// How a step of a zolan command fails: every step that can fail returns a
// Result, either its value or the Fault that says what went wrong and how
// the command ends; the command's skeleton alone writes the message and
// picks the exit code (Fail in command.h).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zolan {

// The exit codes zolan documents in its help and its manual page.
enum ExitCode : int {
  kExitOk = 0,       // everything computed and written
  kExitRefused = 1,  // something given was refused: a channel, an image that cannot be decoded
  kExitFault = 2,    // a usage fault, or a file that could not be read or written
};

struct Fault {
  std::string message;  // for standard error, without the "zolan: " in front
  ExitCode code = kExitFault;
  bool usage = false;  // the command line is wrong: the message points at --help

  // The arguments are wrong.
  static Fault Usage(std::string message) { return {std::move(message), kExitFault, true}; }
  // A file (standard input and output included) could not be read or written.
  static Fault File(std::string message) { return {std::move(message), kExitFault, false}; }
  // What was given was read but refused.
  static Fault Refused(std::string message) { return {std::move(message), kExitRefused, false}; }
};

// A value, or the fault that stopped it.
template <class T>
class [[nodiscard]] Result {
 public:
  template <class U = T>
  requires std::constructible_from<T, U&&> &&
      (!std::same_as<std::remove_cvref_t<U>, Fault>)Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Fault fault) : state_(std::in_place_index<1>, std::move(fault)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Fault& fault() const { return std::get<1>(state_); }

 private:
  std::variant<T, Fault> state_;
};

// Done, or the fault that stopped it.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Fault fault) : fault_(std::move(fault)) {}

  bool ok() const { return !fault_; }
  explicit operator bool() const { return ok(); }
  const Fault& fault() const { return *fault_; }

 private:
  std::optional<Fault> fault_;
};

using Status = Result<void>;

}  // namespace zolan
