// The Intel HEX and S-record readers over any text, finding the base of the
// records or given one (from the file's first two bytes), whole and in
// blocks of the sizes the file's third byte says. Beside not
// crashing: every place a reading names lies in the file, and a file that
// reads is written back and read again to the very same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    karvon::HexReading (*read)(std::span<const uint8_t>, std::optional<uint32_t>);
    std::string (*write)(const karvon::EpromBytes&);
  };
  std::optional<uint32_t> given;
  if (size >= 2) given = uint32_t{data[0]} << 8 | data[1];
  for (Format f : {Format{karvon::ReadIntelHex, karvon::WriteIntelHex},
                   Format{karvon::ReadSRecords, karvon::WriteSRecords}}) {
    for (std::optional<uint32_t> base : {std::optional<uint32_t>{}, given}) {
      karvon::HexReading r = f.read(file, base);
      // Pushed in blocks, the same reading.
      karvon::HexReader reader(f.read == karvon::ReadSRecords, base);
      const size_t block = size >= 3 ? 1 + data[2] % 64 : 1;
      for (size_t at = 0; at < size; at += block)
        if (!reader.Feed(file.subspan(at, std::min(block, size - at)))) break;
      const karvon::HexReading pushed = reader.Finish();
      FUZZ_CHECK(pushed.fault == r.fault && pushed.line == r.line && pushed.bytes == r.bytes);
      FUZZ_CHECK(r.line >= 0 && r.line <= lines);
      FUZZ_CHECK(r.address >= 0 && r.address <= 0xFFFFFFFFL);
      if (!r.ok()) continue;
      FUZZ_CHECK(!base || r.base == *base);
      FUZZ_CHECK(r.base % 256 == 0 || base);
      FUZZ_CHECK(r.left_out == 0 || base);
      FUZZ_CHECK(r.blank_outside == 0 || !base);
      // An address no record gives is erased, from no line.
      for (size_t a = 0; a < r.lines.size(); ++a) {
        FUZZ_CHECK(r.recorded[a] ? r.lines[a] >= 1 && r.lines[a] <= lines
                                 : r.lines[a] == 0 && r.bytes[a] == 0xFF);
      }
      const std::string again = f.write(r.bytes);
      karvon::HexReading back = f.read(Bytes(again), {});
      FUZZ_CHECK(back.ok() && back.base == 0);
      FUZZ_CHECK(back.bytes == r.bytes);
    }
  }
  return 0;
}
