#include "kit/testing/run_dir.h"

#include "kit/testing/pty.h"

namespace kit::testing {

namespace fs = std::filesystem;

RunDir::RunDir() {
  for (const auto& entry : fs::directory_iterator(SuiteProgram("")))
    if (entry.is_regular_file()) fs::create_symlink(entry.path(), path() / entry.path().filename());
}

long long RunDir::FileSize(const std::string& name) const {
  std::error_code ec;
  auto size = fs::file_size(path() / name, ec);
  return ec ? -1 : static_cast<long long>(size);
}

}  // namespace kit::testing
