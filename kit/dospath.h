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

// Lower-case ASCII copy.
std::string Lower(std::string_view s);

}  // namespace kit
