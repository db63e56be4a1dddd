// A working directory for one run of the suite in a pseudo-terminal: every
// built program linked in under its file name, as the programs find one
// another in the current directory.
#pragma once

#include <filesystem>
#include <string>

#include "kit/testing/headless.h"

namespace kit::testing {

class RunDir {
 public:
  RunDir();
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string Program(const std::string& name) const { return (path() / name).string(); }
  // Size of a file in the directory, -1 when there is none.
  long long FileSize(const std::string& name) const;

 private:
  TempDir dir_;
};

}  // namespace kit::testing
