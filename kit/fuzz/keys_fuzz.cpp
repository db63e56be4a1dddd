// The key decoder over any byte stream from the terminal, under three
// timings: every byte at once, every byte after a pause longer than the
// lone-Esc wait, and a mix. Whatever arrives, the keys handed out are plain
// codes or 0 followed by a scan code the programs know, a lone Esc is given
// out once its wait is over, and text without escapes, controls or UTF-8
// comes out as typed. A terminal of a single-byte set (Latin-1) holds to the
// same, and gives at most one key a byte of text.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/core/keys.h"
#include "kit/fuzz/check.h"

namespace {

using std::chrono::milliseconds;

bool KnownScanCode(uint8_t code) {
  using namespace kit::scan;
  switch (code) {
    case kHome:
    case kUp:
    case kPgUp:
    case kLeft:
    case kRight:
    case kEnd:
    case kDown:
    case kPgDn:
    case kIns:
    case kDel:
    case kShiftTab:
    case kF11:
    case kF12:
      return true;
    default:
      return code >= kF1 && code <= kF10;
  }
}

void CheckKeys(const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    FUZZ_CHECK(i + 1 < keys.size());
    FUZZ_CHECK(KnownScanCode(static_cast<uint8_t>(keys[i + 1])));
    ++i;
  }
}

std::string Decode(const uint8_t* data, size_t size, int timing,
                   kit::Charset charset = kit::Charset::kUtf8) {
  kit::KeyDecoder decoder;
  decoder.SetCharset(charset);
  std::string keys;
  for (size_t i = 0; i < size; ++i) {
    milliseconds since{0};
    if (timing == 1 || (timing == 2 && (data[i] ^ i) % 3 == 0)) since = kit::kEscTimeout * 2;
    decoder.Feed(data[i], since, keys);
  }
  decoder.Idle(kit::kEscTimeout, keys);
  FUZZ_CHECK(!decoder.EscapePending());
  // A sequence of at most a few dozen bytes yields at most two keys a byte.
  FUZZ_CHECK(keys.size() <= 2 * size + 2);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool plain = true;
  for (size_t i = 0; i < size; ++i)
    if (data[i] < 0x20 || data[i] >= 0x7F) plain = false;
  for (int timing = 0; timing < 3; ++timing) {
    std::string keys = Decode(data, size, timing);
    CheckKeys(keys);
    if (plain) FUZZ_CHECK(keys == std::string(reinterpret_cast<const char*>(data), size));
  }
  bool text = true;
  for (size_t i = 0; i < size; ++i)
    if (data[i] < 0x20 || (data[i] >= 0x7F && data[i] < 0xA0)) text = false;
  const std::string latin1 = Decode(data, size, 0, kit::Charset::kLatin1);
  CheckKeys(latin1);
  if (text) FUZZ_CHECK(latin1.size() <= size);
  if (plain) FUZZ_CHECK(latin1 == std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
