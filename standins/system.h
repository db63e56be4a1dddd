// system: the launcher's "Info del Sistema", the host's own figures on one
// screen until Esc or Enter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/backend.h"

namespace standins {

struct SystemInfo {
  std::string os_name, os_release, os_build, machine, node;  // uname; empty when unknown
  long processors = 0;                                       // 0: unknown
  uint64_t memory_total = 0, memory_free = 0;                // bytes
  bool memory_known = false;
  uint64_t disk_free = 0;  // bytes free to the user in the workshop folder
  bool disk_known = false;
  std::string terminal_type;
  int columns = 0, lines = 0;
  std::string workshop_dir;  // where the suite keeps the user's files
};

// Reads the host: uname, sysinfo, statvfs of the workshop folder, and the
// terminal and the workshop folder as the console knows them.
SystemInfo ReadSystemInfo();

// "15.873 MB": whole megabytes (2^20 bytes), thousands marked with a dot.
std::string FormatMegabytes(uint64_t bytes);
// "miércoles 23/12/2026  09:05:07"
std::string FormatDateTime(const kit::CalendarDate& d, const kit::TimeOfDay& t);
// UTF-8 text made safe to draw in `width` cells: control characters become
// '?', and a longer text keeps its end behind "..." (a path's tail tells most).
std::string FitText(std::string_view utf8, int width);

void SystemProgram();

}  // namespace standins
