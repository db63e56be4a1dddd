// The EPROM image decoder over any file (data file, binary, a bigger EPROM's
// dump, Intel HEX, S-records, told apart by content), and with a window chosen
// by the file's first two bytes; whole and block by block. Beside not crashing: a fault's place is
// a place of the EPROM, the addresses said to be a channel's are the decoded channels', and an
// image that decodes is encoded again in its format and decodes to the same format, bytes and
// channels.
#include <algorithm>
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
  // A record's fault is told by the address the records give.
  const bool record = r.fault == karvon::ImageFault::kHexRecord;
  FUZZ_CHECK(r.address >= -1 && (record || r.address < karvon::kEpromSize));
  FUZZ_CHECK(r.address <= 0xFFFFFFFFL);
  FUZZ_CHECK(r.channel >= 0 && r.channel <= karvon::kMaxChannels);
  FUZZ_CHECK(r.channel_count >= 0 && r.channel_count <= karvon::kMaxChannels);
  int channel_addresses = 0;
  for (karvon::AddressUse u : r.use) channel_addresses += u == karvon::AddressUse::kChannel;
  if (!r.ok()) return;
  FUZZ_CHECK(channel_addresses == karvon::kAddressesPerChannel * r.channel_count);
  for (const karvon::DecodedChannel& c : r.decoded())
    for (int a = 0; a < karvon::kAddressesPerChannel; ++a)
      FUZZ_CHECK(r.use[karvon::ChannelAddress(c.number) + a] == karvon::AddressUse::kChannel);
}

void CheckSameChannels(const karvon::ImageReading& r, const karvon::ImageReading& back) {
  FUZZ_CHECK(back.model == r.model && back.step_khz == r.step_khz);
  FUZZ_CHECK(back.channel_count == r.channel_count);
  for (int i = 0; i < r.channel_count; ++i) {
    FUZZ_CHECK(back.channels[i].number == r.channels[i].number);
    FUZZ_CHECK(back.channels[i].rx_khz == r.channels[i].rx_khz);
    FUZZ_CHECK(back.channels[i].tx_khz == r.channels[i].tx_khz);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  if (size >= 2) CheckPlaces(karvon::DecodeImage(file, uint32_t{data[0]} << 8 | data[1]));
  karvon::ImageReading r = karvon::DecodeImage(file);
  CheckPlaces(r);
  // Pushed in blocks (of the size the file's third byte says), the same.
  {
    karvon::ImageFileReader reader;
    const size_t block = size >= 3 ? 1 + data[2] % 64 : 1;
    for (size_t at = 0; at < size; at += block)
      if (!reader.Feed(file.subspan(at, std::min(block, size - at)))) break;
    const karvon::ImageReading pushed = reader.Finish();
    FUZZ_CHECK(pushed.fault == r.fault && pushed.format == r.format &&
               pushed.address == r.address && pushed.line == r.line && pushed.bytes == r.bytes);
  }
  if (!r.ok()) return 0;
  FUZZ_CHECK(r.channel_count >= 1 && r.model.has_value());
  int last = 0;
  for (const karvon::DecodedChannel& c : r.decoded()) {
    FUZZ_CHECK(c.number > last && c.number <= karvon::kMaxChannels);
    last = c.number;
    FUZZ_CHECK(std::isfinite(c.rx_khz) && std::isfinite(c.tx_khz));
  }

  // The 256 bytes of a bigger file stand for themselves only as an image.
  if (r.rest != karvon::Rest::kNone) {
    karvon::ImageReading back = karvon::DecodeBytes(r.bytes, true);
    FUZZ_CHECK(back.ok());
    CheckSameChannels(r, back);
    return 0;
  }
  const std::string again = karvon::EncodeImage(r.bytes, r.format);
  karvon::ImageReading back = karvon::DecodeImage(Bytes(again));
  CheckPlaces(back);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back.format == r.format);
  FUZZ_CHECK(back.has_last_address == r.has_last_address);
  for (int a = 0; a < karvon::kEpromSize - (r.has_last_address ? 0 : 1); ++a)
    FUZZ_CHECK(back.bytes[a] == r.bytes[a]);
  CheckSameChannels(r, back);
  return 0;
}
