// The seven LX-27 band crystal pairs. The band offset is four times the TX
// crystal in whole kHz (33.7513 MHz gives 135005, band 5's 38.1351 MHz gives
// 152540): the divider counts channel steps up from it.
#pragma once

namespace lx27 {

struct CrystalBand {
  int band;  // 1..7
  double offset_khz;
  double tx_crystal_mhz;
  double rx_crystal_mhz;
  // The crystals as the result names them. Band 3's TX text has always had
  // a comma for its decimal mark, and the workshop knows it that way.
  const char* tx_crystal_text;
  const char* rx_crystal_text;
};

inline constexpr int kBandCount = 7;

inline constexpr CrystalBand kCrystalBands[kBandCount] = {
    {1, 135005, 33.7513, 29.5623, "33.7513 Mhz", "29.5623 Mhz"},
    {2, 140005, 35.0013, 30.7763, "35.0013 Mhz", "30.7763 Mhz"},
    {3, 148000, 37.0000, 32.7750, "37,0000 Mhz", "32.7750 Mhz"},
    {4, 150005, 37.5013, 33.2763, "37.5013 Mhz", "33.2763 Mhz"},
    {5, 152540, 38.1351, 33.9100, "38.1351 Mhz", "33.9100 Mhz"},
    {6, 156000, 39.0000, 34.7750, "39.0000 Mhz", "34.7750 Mhz"},
    {7, 160005, 40.0013, 35.7763, "40.0013 Mhz", "35.7763 Mhz"},
};

// The row of band 1..7, nullptr for any other number.
constexpr const CrystalBand* FindBand(int band) {
  return band >= 1 && band <= kBandCount ? &kCrystalBands[band - 1] : nullptr;
}

}  // namespace lx27
