// The workshop folder: where the suite keeps a user's files (the marker files,
// zolan.ini, the EPROM data files), apart from its programs. Every program
// runs in it, so the files the programs name plainly land there; "c:\equipos"
// names it too.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/settings.h"

namespace kit {

// A program folder holding a file of this name is its own workshop folder:
// the build tree's build/suite/, where the suite always kept its files beside
// its programs. The build writes it; an installed program folder has none.
inline constexpr char kOwnWorkshopMark[] = ".own-workshop";

// Folder name of the suite under the user's XDG data home.
inline constexpr char kWorkshopName[] = "zolan";

// The workshop folder, as an absolute path when `start_dir` is one:
// ZOLAN_WORKSHOP when set (a relative one taken from `start_dir`); else the
// program folder when it is its own workshop; else "zolan" in XDG_DATA_HOME
// (when absolute, as the XDG rules want it), else in HOME/.local/share.
// Empty when none of them gives a place (no home at all).
std::string ChooseWorkshop(const WorkshopSettings& s, std::string_view start_dir,
                           std::string_view program_dir, bool program_dir_is_workshop);

}  // namespace kit
