// The EPROM image decoder over any file (data file, binary, Intel HEX,
// S-records, told apart by content). Beside not crashing: a fault's place is
// a place of the EPROM, and an image that decodes is encoded again in its
// format and decodes to the same format, bytes and channels.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "karvon/calc/image.h"
#include "kit/fuzz/check.h"

namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void CheckPlaces(const karvon::ImageReading& r) {
  // A record's data outside the EPROM is told by its own address.
  const bool outside =
      r.fault == karvon::ImageFault::kHexRecord && r.hex == karvon::HexFault::kAddressOutOfRange;
  FUZZ_CHECK(r.address >= -1 && (outside || r.address < karvon::kEpromSize));
  FUZZ_CHECK(r.channel >= 0 && r.channel <= karvon::kMaxChannels);
  FUZZ_CHECK(r.channel_count >= 0 && r.channel_count <= karvon::kMaxChannels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  karvon::ImageReading r = karvon::DecodeImage(std::span<const uint8_t>(data, size));
  CheckPlaces(r);
  if (!r.ok()) return 0;
  FUZZ_CHECK(r.channel_count >= 1 && r.model.has_value());
  int last = 0;
  for (const karvon::DecodedChannel& c : r.decoded()) {
    FUZZ_CHECK(c.number > last && c.number <= karvon::kMaxChannels);
    last = c.number;
    FUZZ_CHECK(std::isfinite(c.rx_khz) && std::isfinite(c.tx_khz));
  }

  const std::string again = karvon::EncodeImage(r.bytes, r.format);
  karvon::ImageReading back = karvon::DecodeImage(Bytes(again));
  CheckPlaces(back);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back.format == r.format);
  FUZZ_CHECK(back.has_last_address == r.has_last_address);
  for (int a = 0; a < karvon::kEpromSize - (r.has_last_address ? 0 : 1); ++a)
    FUZZ_CHECK(back.bytes[a] == r.bytes[a]);
  FUZZ_CHECK(back.model == r.model && back.step_khz == r.step_khz);
  FUZZ_CHECK(back.channel_count == r.channel_count);
  for (int i = 0; i < r.channel_count; ++i) {
    FUZZ_CHECK(back.channels[i].number == r.channels[i].number);
    FUZZ_CHECK(back.channels[i].rx_khz == r.channels[i].rx_khz);
    FUZZ_CHECK(back.channels[i].tx_khz == r.channels[i].tx_khz);
  }
  return 0;
}
