// The terminal database reader over any file. Beside not crashing: what
// follows a description (the extended part, or junk) never changes what it
// says, and nothing that is cut short reads as a description.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/terminfo.h"
#include "kit/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto traits = kit::ParseTerminfo(bytes);
  if (!traits) return 0;
  FUZZ_CHECK(kit::ParseTerminfo(std::string(bytes) + std::string(7, '\xff')) == traits);
  FUZZ_CHECK(!kit::ParseTerminfo(bytes.substr(0, 11)));
  return 0;
}
