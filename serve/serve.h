// zolan-serve: the suite in a browser, the program `zolan serve` runs.
#pragma once

#include <span>
#include <string_view>

#include "zolan/command.h"

namespace zolan::serve {

// The whole program over its arguments (those after "zolan serve").
int RunServe(std::span<const std::string_view> args, Io& io);

}  // namespace zolan::serve
