// Frequencies and channels as the command line and the plan files give them.
// A frequency reads to the very kHz value the screens get when the same
// frequency is typed there in kHz, so both accept and refuse alike.
#pragma once

#include <optional>
#include <string_view>

namespace zolan {

enum class Unit { kKhz, kMhz };

// A number as the screens' line input reads one (optional sign, digits,
// optional fraction, optional exponent), then an optional unit: k or kHz, M
// or MHz, in any case. Without a unit the number is in `bare` units.
// 145.005M, 145005k and 145005 all read as 145005 exactly: MHz are turned
// into kHz in decimal, before the number becomes binary.
std::optional<double> ParseFrequency(std::string_view text, Unit bare = Unit::kKhz);

// base + sign * offset, both in `bare` units unless they carry their own,
// added in decimal: 145.0001 MHz plus 0.5999 MHz is 145600 kHz exactly, as
// typing 145600 gives it.
std::optional<double> ParseShiftedFrequency(std::string_view base, std::string_view offset,
                                            int sign, Unit bare);

struct Channel {
  double rx_khz = 0;
  double tx_khz = 0;  // equal to rx_khz in simplex
  bool duplex = false;
};

// `F` (simplex) or `RX/TX` (duplex), each side a frequency as above.
std::optional<Channel> ParseChannel(std::string_view text);

// Blanks and tabs off both ends.
std::string_view Trim(std::string_view text);

}  // namespace zolan
