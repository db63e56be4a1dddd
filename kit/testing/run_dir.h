// The workshop folder of one run of the suite in a pseudo-terminal: a fresh
// folder for its marker and data files, the programs started from the build.
#pragma once

#include <filesystem>
#include <string>

#include "kit/testing/headless.h"
#include "kit/testing/pty.h"

namespace kit::testing {

class RunDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string Program(const std::string& name) const { return SuiteProgram(name); }
  // Size of a file in the folder, -1 when there is none.
  long long FileSize(const std::string& name) const;

 private:
  TempDir dir_;
};

}  // namespace kit::testing
