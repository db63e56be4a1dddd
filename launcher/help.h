// What voxmar does with its command line: the suite itself takes no
// arguments; --help and --version answer on stdout without a terminal.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

inline constexpr char kVoxmarVersion[] = "1.01";

enum class Asked { kSuite, kHelp, kVersion, kUnknown };

// What the arguments after the program name ask for: the suite when there
// are none; --help (-h) or --version (-V) alone; anything else is unknown.
Asked ReadArguments(int argc, const char* const* argv);

// The help text, naming the workshop folder and the program folder.
std::string VoxmarHelp(std::string_view workshop, std::string_view programs);

}  // namespace launcher
