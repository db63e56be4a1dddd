// Frequencies and channels as the command line and the plan files give
// them. The input is a frequency, or "base\noffset". Beside not crashing:
// a unit of kHz changes nothing and without one the screens' own reader
// gives the very same value; "M" is the same as MHz for bare numbers; a
// shift by zero leaves the frequency as it is; a channel "F" is F simplex.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/numbers.h"
#include "kit/fuzz/check.h"
#include "zolan/frequency.h"

namespace {

using zolan::Unit;

bool Same(std::optional<double> a, std::optional<double> b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

void CheckOne(std::string_view text) {
  auto khz = zolan::ParseFrequency(text);
  if (khz) FUZZ_CHECK(std::isfinite(*khz));
  const std::string t(text);
  if (zolan::Trim(text) == text && t.find_first_of("kKmMhHzZ") == std::string::npos) {
    FUZZ_CHECK(Same(khz, kit::ParseReal(text)));
    FUZZ_CHECK(Same(zolan::ParseFrequency(t + "k"), khz));
    FUZZ_CHECK(Same(zolan::ParseFrequency(t + "M"), zolan::ParseFrequency(text, Unit::kMhz)));
    FUZZ_CHECK(Same(zolan::ParseFrequency(t + "MHz"), zolan::ParseFrequency(t + "M")));
  }
  auto mhz = zolan::ParseFrequency(text, Unit::kMhz);
  if (mhz) FUZZ_CHECK(std::isfinite(*mhz));
  FUZZ_CHECK(Same(zolan::ParseShiftedFrequency(text, "0", 1, Unit::kKhz), khz));
  FUZZ_CHECK(Same(zolan::ParseShiftedFrequency(text, "0", -1, Unit::kMhz), mhz));
  if (t.find('/') == std::string::npos) {
    auto ch = zolan::ParseChannel(text);
    FUZZ_CHECK(ch.has_value() == khz.has_value());
    if (ch) FUZZ_CHECK(!ch->duplex && ch->rx_khz == *khz && ch->tx_khz == *khz);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t nl = text.find('\n');
  if (nl == std::string_view::npos) {
    CheckOne(text);
    return 0;
  }
  std::string_view base = text.substr(0, nl), offset = text.substr(nl + 1);
  CheckOne(base);
  CheckOne(offset);
  for (Unit u : {Unit::kKhz, Unit::kMhz}) {
    auto sum = zolan::ParseShiftedFrequency(base, offset, 1, u);
    auto diff = zolan::ParseShiftedFrequency(base, offset, -1, u);
    if (sum) FUZZ_CHECK(std::isfinite(*sum));
    if (diff) FUZZ_CHECK(std::isfinite(*diff));
    // Commutative, as decimal addition is.
    FUZZ_CHECK(Same(sum, zolan::ParseShiftedFrequency(offset, base, 1, u)));
  }
  return 0;
}
