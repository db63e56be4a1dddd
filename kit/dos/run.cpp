/*
 * Keeps each program's state on RunProgram's stack and lets the rest of the kit reach it through
 * one current-program pointer. Halt and RunError store the exit code there and throw ProgramEnd,
 * which unwinds the body to RunProgram. The exit procedures then run and may change the code
 * before it is returned. Programs nest: each remembers its parent, which is current again
 * afterwards.
 */
#include "kit/dos/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/dos/program.h"

namespace kit {
namespace internal {
namespace {
ProgramState* g_current = nullptr;
}  // namespace

ProgramState& Current() {
  if (!g_current) {
    // A kit call outside RunProgram is a programming fault, not a user's.
    std::fputs("kit: console used outside RunProgram\n", stderr);
    std::abort();
  }
  return *g_current;
}

ProgramState* SwapCurrent(ProgramState* s) {
  ProgramState* old = g_current;
  g_current = s;
  return old;
}
}  // namespace internal

using internal::Current;
using internal::ProgramState;

void Halt(int exit_code) {
  ProgramState& s = Current();
  s.exit_code = exit_code;
  s.run_error = false;
  throw internal::ProgramEnd{};
}

void RunError(int code) {
  ProgramState& s = Current();
  s.exit_code = code;
  s.run_error = true;
  throw internal::ProgramEnd{};
}

ExitProcedure& ExitProc() {
  return Current().exit_proc;
}
int& ExitCode() {
  return Current().exit_code;
}
bool& RunErrorRaised() {
  return Current().run_error;
}
Backend& CurrentBackend() {
  return *Current().backend;
}
const std::string& ProgramName() {
  return Current().name;
}

int RunProgram(Backend& backend, std::string_view name, void (*body)()) {
  ProgramState state;
  state.name = std::string(name);
  state.backend = &backend;
  state.disk = DosDisk{backend.SuiteDir(), backend.ConfineDir()};
  state.parent = internal::SwapCurrent(&state);
  struct Restore {  // the parent (a nested run in tests) gets its state back
    ProgramState& s;
    ~Restore() {
      // Before the swap, because entries such as ReleaseMarkers find their program through
      // Current().
      for (auto& done : s.at_end) done();
      internal::SwapCurrent(s.parent);
      if (s.parent) s.backend->SetBreakCheck(s.parent->break_check);
    }
  } restore{state};

  // The cursor is clamped to the last row and column before it indexes the cells.
  const ScreenBuffer& v = backend.Screen().video;
  state.normal_attr =
      v.cells[std::min<int>(v.cursor_y, kLines - 1)][std::min<int>(v.cursor_x, kColumns - 1)].attr;
  state.attr = state.normal_attr;
  backend.SetBreakCheck(true);

  try {
    body();
  } catch (const internal::ProgramEnd&) {
  }
  state.ending = true;
  // The exit procedures in force, newest first; each may install another.
  while (ExitProcedure proc = state.exit_proc) {
    // Taken out before the call, so a procedure that installs nothing, or halts, is not called a
    // second time.
    state.exit_proc = nullptr;
    try {
      proc();
    } catch (const internal::ProgramEnd&) {
    }
  }
  backend.Flush();
  return state.exit_code;
}

}  // namespace kit
