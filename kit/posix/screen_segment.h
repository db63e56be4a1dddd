// The run's shared screen segment: a memory file every program of one run
// maps (kit/core/screen.h), handed from parent to child as an open descriptor
// named in the environment.
#pragma once

#include "kit/core/screen.h"

namespace kit::posix {

struct JoinedScreen {
  SharedScreen* screen = nullptr;  // null: no segment could be made (errno set)
  int fd = -1;                     // the segment, close-on-exec
  bool root = false;               // this program started the run: the segment is new
};

// Maps the run's shared screen named by the environment, or makes a new one
// (blank, to be cleared on the terminal at the first flush) when there is
// none or it is not a segment of this suite.
JoinedScreen JoinScreen();

}  // namespace kit::posix
