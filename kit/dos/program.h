// State each program of the suite owns for its run, and the unwinding used to
// end it from anywhere. Internal to the kit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/core/attr.h"
#include "kit/core/backend.h"
#include "kit/core/screen.h"
#include "kit/dos/dosdisk.h"
#include "kit/dos/run.h"

namespace kit::internal {

// A marker file this program holds open with a shared lock (kit/marker.h).
struct HeldMarker {
  std::string path;  // the host file
  int fd = -1;
  bool written = false;  // by this program (a menu), not only checked
};

struct ProgramState {
  std::string name;
  Backend* backend = nullptr;
  ProgramState* parent = nullptr;
  DosDisk disk;  // given by the backend at the start
  // Text window, 0-based inclusive screen coordinates.
  int wx1 = 0, wy1 = 0, wx2 = kColumns - 1, wy2 = kLines - 1;
  uint8_t attr = kNormalAttr;
  uint8_t normal_attr = kNormalAttr;  // the attribute under the cursor at start
  bool break_check = true;
  bool ending = false;  // exit procedures are running: no further break
  ExitProcedure exit_proc = nullptr;
  int exit_code = 0;
  bool run_error = false;
  // Done when the program ends, on every way out (the marker a check opened
  // is closed).
  std::vector<std::function<void()>> at_end;
  std::vector<HeldMarker> markers;
  bool releases_markers = false;  // at_end closes them
};

// Thrown by Halt and RunError, caught by RunProgram.
struct ProgramEnd {};

ProgramState& Current();
// Makes s the current program; returns the one before.
ProgramState* SwapCurrent(ProgramState* s);

}  // namespace kit::internal
