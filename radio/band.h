// A radio's band: the frequencies it can be programmed for, both ends
// included. Every family checks a channel against its band this way.
#pragma once

namespace radio {

struct Band {
  double lowest_khz;
  double highest_khz;
};

constexpr bool InBand(const Band& band, double khz) {
  return khz >= band.lowest_khz && khz <= band.highest_khz;
}

}  // namespace radio
