// system: the launcher's "Info del Sistema", the host's own figures on one
// screen until Esc or Enter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/backend.h"
#include "kit/core/host_facts.h"

namespace launcher {

// The host's own figures (disk_free: in the workshop folder), and the
// terminal and the workshop folder as the console knows them.
struct SystemInfo : kit::HostFacts {
  std::string terminal_type;
  int columns = 0, lines = 0;
  std::string workshop_dir;  // where the suite keeps the user's files
};

// Reads the host's figures for a folder (kit::posix::ReadHostFacts, given by
// the program's entry: this screen code touches no system call itself).
using HostFactsReader = kit::HostFacts (*)(const std::string& folder);
SystemInfo ReadSystemInfo(HostFactsReader read_host);

// "15.873 MB": whole megabytes (2^20 bytes), thousands marked with a dot.
std::string FormatMegabytes(uint64_t bytes);
// "miércoles 23/12/2026  09:05:07"
std::string FormatDateTime(const kit::CalendarDate& d, const kit::TimeOfDay& t);
// UTF-8 text made safe to draw in `width` cells: control characters become
// '?', and a longer text keeps its end behind "..." (a path's tail tells most).
std::string FitText(std::string_view utf8, int width);

void SystemProgram(HostFactsReader read_host);

}  // namespace launcher
