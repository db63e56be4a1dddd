/*
 * Takes a file's size in the run's folder, giving -1 for any filesystem error.
 */
#include "kit/testing/run_dir.h"

namespace kit::testing {

long long RunDir::FileSize(const std::string& name) const {
  std::error_code ec;
  auto size = std::filesystem::file_size(path() / name, ec);
  return ec ? -1 : static_cast<long long>(size);
}

}  // namespace kit::testing
