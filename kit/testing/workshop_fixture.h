// The workshop folder a test runs the suite's programs in: a fresh folder,
// current for the life of the object, that holds what the family menus
// would have left there (their markers) and, for the terminal tests, the
// built programs, linked in as the suite's folder holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/testing/headless.h"

namespace kit::testing {

// The marker files the menus write and their programs look for, as they
// stand on disk. Named here once so a test says which family it means.
namespace marker {
inline constexpr char kSuite[] = "zolan.ini";  // the launcher's
inline constexpr char kKarvon[] = "karvon.ini";
inline constexpr char kLx27[] = "lx-27.ini";
inline constexpr char kMt318[] = "mt318.ini";
inline constexpr char kQ415[] = "q-415.ini";
inline constexpr const char* kAll[] = {kSuite, kKarvon, kLx27, kMt318, kQ415};
}  // namespace marker

// Path of a built program of the suite (ZOLAN_SUITE_DIR/<name>).
std::string SuiteProgram(const std::string& name);

// Every byte of a file; empty when there is none.
std::string ReadFile(const std::filesystem::path& path);
// The same as numbers, for files of data bytes.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh workshop folder, current for the life of the object (the
// console of a screen test is made after it, so its programs run there).
class Workshop {
 public:
  Workshop() = default;
  // The folder with `marker` in it, as the family's menu leaves it before
  // it starts a program: the program then runs instead of refusing.
  explicit Workshop(std::string_view marker);

  const std::filesystem::path& path() const { return dir_.path(); }
  // Writes a marker into the folder (the start of the record a menu
  // writes: the programs only need it to open).
  void PlaceMarker(std::string_view name) const;
  bool Has(std::string_view name) const;
  // Size of a file in the folder, -1 when there is none.
  long long FileSize(std::string_view name) const;
  std::string Contents(std::string_view name) const { return ReadFile(path() / name); }

  // Path of a built program of the suite (ZOLAN_SUITE_DIR/<name>).
  static std::string Program(const std::string& name) { return SuiteProgram(name); }
  // Links the built programs into the folder under their own names, so
  // that they find each other there as in the suite's folder. Throws when
  // one is not built.
  void LinkPrograms(std::initializer_list<std::string_view> names) const;

 private:
  TempDir dir_;
};

}  // namespace kit::testing
