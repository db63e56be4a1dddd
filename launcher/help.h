// What voxmar does with its command line: the suite itself takes no
// arguments; --help and --version answer on stdout without a terminal.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/charset.h"

namespace launcher {

// The suite's version, from the build (the top CMakeLists.txt).
inline constexpr char kVoxmarVersion[] = ZOLAN_SUITE_VERSION;

enum class Asked { kSuite, kHelp, kVersion, kUnknown };

// What the arguments after the program name ask for: the suite when there
// are none; --help (-h) or --version (-V) alone; anything else is unknown.
Asked ReadArguments(int argc, const char* const* argv);

// The help text, naming the workshop folder, the program folder and the
// character set the screens are sent in (CharsetText).
std::string VoxmarHelp(std::string_view workshop, std::string_view programs,
                       std::string_view charset_text);

// Which character set the screens go out in on this terminal and why: the
// locale that chose it, and for a terminal outside UTF-8 what draws the
// lines and the letters. Lines of at most 79 columns, each ending with a
// line end.
std::string CharsetText(const kit::CharsetChoice& choice, const kit::TerminalCharset& sent,
                        std::string_view term);

}  // namespace launcher
