// What `voxmar --help` prints: how to start the suite and where it keeps the
// user's files.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// True for the arguments that ask for the help text.
bool AsksForHelp(std::string_view arg);

// The help text, naming the workshop folder and the program folder.
std::string VoxmarHelp(std::string_view workshop, std::string_view programs);

}  // namespace launcher
