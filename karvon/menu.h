// karvon: the KARVON series menu the launcher starts as karvon.exe. It
// announces itself with karvon.INI, offers the four models' EPROM data
// generators and starts the chosen one, then erases the marker on leaving.
#pragma once

namespace karvon {

// The menu's items, lines 12 to 16, 30 columns each from column 25; item i
// (1 to 4) starts kKarvonPrograms[i - 1].
inline constexpr const char* kKarvonItems[5] = {
    " KARVON 5913  UHF 400-512 Mhz ", " KARVON 5986A VHF 135-175 Mhz ",
    " KARVON 5986B VHF 30-50 Mhz   ", " KARVON 5907  VHF 210-280 Mhz ",
    " Salir del Programa           ",
};
inline constexpr const char* kKarvonPrograms[4] = {"karvon5913.exe", "karvon5986a.exe",
                                                   "karvon5986b.exe", "karvon5907.exe"};

void KarvonMenuProgram();

}  // namespace karvon
