// The marker file over whatever a file of its name holds: left over by a
// menu that died while writing it, made by hand, of any length. The check
// lets any content through (only opening counts), the write leaves exactly
// the 256-byte record however long the old file was, and the erase removes
// it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/dos/marker.h"
#include "kit/fuzz/check.h"
#include "kit/testing/headless.h"

namespace {

constexpr char kName[] = "mt318.ini";
bool g_passed = false;

std::string Contents() {
  std::ifstream in(kName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own, on a memory file system where there is one.
void EnterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string dir = base + "/zolan-marker-fuzz-XXXXXX";
  FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr);
  FUZZ_CHECK(::chdir(dir.c_str()) == 0);
  static std::string keep = dir;
  std::atexit([] { std::filesystem::remove_all(keep); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratchFolder();
  {
    std::ofstream out(kName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  kit::testing::HeadlessConsole con;
  g_passed = false;
  con.Run("calculo", [] {
    kit::CheckMarker("mt318.ini");
    g_passed = true;
  });
  FUZZ_CHECK(g_passed);
  FUZZ_CHECK(Contents() == std::string(reinterpret_cast<const char*>(data), size));

  con.Run("mt-318", [] { kit::WriteMarker("mt318.INI"); });
  std::string record(256, '\0');
  record[0] = 5;
  record.replace(1, 5, "ESTOY");
  FUZZ_CHECK(Contents() == record);

  con.Run("mt-318", [] { kit::EraseMarker("mt318.ini"); });
  FUZZ_CHECK(!std::filesystem::exists(kName));
  return 0;
}
