// zolan: the suite's arithmetic from the command line, one family a call.
#pragma once

#include <span>
#include <string_view>

#include "zolan/command.h"

namespace zolan {

// The suite's version, from the build (the top CMakeLists.txt).
constexpr std::string_view kVersion = "zolan " ZOLAN_SUITE_VERSION;

// The whole program over its arguments (without the program name).
int Main(std::span<const std::string_view> args, Io& io);

// One per family, each in its own file; args follow the family's name.
int RunMt318(std::span<const std::string_view> args, Io& io);
int RunLx27(std::span<const std::string_view> args, Io& io);
int RunQ415(std::span<const std::string_view> args, Io& io);
int RunKarvon(std::span<const std::string_view> args, Io& io);
// Which radios can carry a plan, over every family's arithmetic.
int RunFit(std::span<const std::string_view> args, Io& io);
// The suite in a browser: zolan-serve of the program folder (serve/) run in
// this process's place, `args` its arguments. Returns only when it could not
// be started: exit code 1.
int RunServe(std::span<const std::string_view> args, Io& io);

}  // namespace zolan
