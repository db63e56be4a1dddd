// How a program file is found from the name a program is started by.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::posix {

// The entry of `entries` (file names of the current directory) that `name`
// starts: the same name regardless of case, or, when no file carries the
// ".exe" or ".com" extension the name gives, the name without it. An exact
// spelling wins over another case.
std::optional<std::string> FindProgramFile(const std::vector<std::string>& entries,
                                           std::string_view name);

}  // namespace kit::posix
