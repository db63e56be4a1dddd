// DOS paths as the programs spell them, turned into host paths.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// "c:\equipos" (any case, any drive letter, with or without the drive) is the
// suite directory; below it, its subdirectories. Any other path loses its
// drive letter and has its backslashes turned into slashes, so a plain file
// name stays relative to the current directory.
std::string HostPath(std::string_view dos_path, std::string_view suite_dir);

// Where a DOS name lands when a run may touch nothing outside `root`, a host
// directory that then stands for c:\equipos, the only directory of the disk
// the run sees; `cwd` is the host's current directory (inside root). DOS
// resolved "." and ".." by name and its root directory had no "..", so a
// name that climbs above the root is path not found (3); one that lands
// anywhere but c:\equipos or below is refused as a protected file was,
// access denied (5). Both directories are given canonical (no links, no
// "." or "..", no trailing slash).
struct ConfinedName {
  std::string host;  // empty for an empty name, as HostPath gives it
  int refusal = 0;   // a DOS error code, or 0
};
ConfinedName ConfineName(std::string_view dos_path, std::string_view root, std::string_view cwd);

// Lower-case ASCII copy.
std::string Lower(std::string_view s);

}  // namespace kit
