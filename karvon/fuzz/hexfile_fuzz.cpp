// The Intel HEX and S-record readers over any text. Beside not crashing:
// every place a reading names lies in the file, and a file that reads is
// written back and read again to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "karvon/calc/hexfile.h"
#include "kit/fuzz/check.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  // Either line end may end a line; a bound on the lines the file has.
  const int lines = 1 + static_cast<int>(std::count(file.begin(), file.end(), '\n') +
                                         std::count(file.begin(), file.end(), '\r'));
  (void)karvon::LooksLikeIntelHex(file);
  (void)karvon::LooksLikeSRecords(file);
  struct Format {
    karvon::HexReading (*read)(std::span<const uint8_t>);
    std::string (*write)(const karvon::EpromBytes&);
  };
  for (Format f : {Format{karvon::ReadIntelHex, karvon::WriteIntelHex},
                   Format{karvon::ReadSRecords, karvon::WriteSRecords}}) {
    karvon::HexReading r = f.read(file);
    FUZZ_CHECK(r.line >= 0 && r.line <= lines);
    FUZZ_CHECK(r.address >= 0 && r.address <= 0xFFFFFFFFL);
    if (!r.ok()) continue;
    for (int line : r.lines) FUZZ_CHECK(line >= 1 && line <= lines);
    const std::string again = f.write(r.bytes);
    karvon::HexReading back = f.read(Bytes(again));
    FUZZ_CHECK(back.ok());
    FUZZ_CHECK(back.bytes == r.bytes);
  }
  return 0;
}
