/*
 * Sets up and inspects the folder a test runs suite programs in: markers are written there, built
 * programs linked in, and the files left behind looked up by name. Names are joined to the
 * object's own folder, while SuiteProgram takes the folder of the build from the environment.
 */
#include "kit/testing/workshop_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kit::testing {

std::string SuiteProgram(const std::string& name) {
  const char* dir = std::getenv("ZOLAN_SUITE_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

Workshop::Workshop(std::string_view marker) {
  PlaceMarker(marker);
}

void Workshop::PlaceMarker(std::string_view name) const {
  // The literal is split because the hex escape would otherwise take the E of ESTOY as one more
  // digit.
  std::ofstream(path() / name, std::ios::binary) << "\x05"
                                                    "ESTOY";
}

bool Workshop::Has(std::string_view name) const {
  return std::filesystem::exists(path() / name);
}

long long Workshop::FileSize(std::string_view name) const {
  std::error_code ec;
  auto size = std::filesystem::file_size(path() / name, ec);
  return ec ? -1 : static_cast<long long>(size);
}

void Workshop::LinkPrograms(std::initializer_list<std::string_view> names) const {
  for (std::string_view name : names) {
    const std::filesystem::path built = SuiteProgram(std::string(name));
    // Checked first because create_symlink does not mind a missing target and would leave a
    // dangling link.
    if (!std::filesystem::exists(built)) throw std::runtime_error("not built: " + built.string());
    std::filesystem::create_symlink(built, path() / name);
  }
}

}  // namespace kit::testing
