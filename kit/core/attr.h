// PC text attributes and how they reach an ANSI terminal.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// PC colour numbers.
enum Colour : uint8_t {
  kBlack = 0,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGray,
  kDarkGray,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntensityBit = 0x08;

constexpr uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
constexpr uint8_t kNormalAttr = MakeAttr(kLightGray, kBlack);  // 0x07
constexpr uint8_t kBarAttr = MakeAttr(kBlack, kLightGray);     // 0x70

// The attribute after "text colour c": background kept, foreground c mod 16,
// blink exactly when c > 15.
constexpr uint8_t WithTextColour(uint8_t attr, int c) {
  return static_cast<uint8_t>((attr & 0x70) | (c & 0x0F) | (c > 15 ? kBlinkBit : 0));
}
// The attribute after "background c": bits 4-6 set to c mod 8.
constexpr uint8_t WithBackground(uint8_t attr, int c) {
  return static_cast<uint8_t>((attr & 0x8F) | ((c & 0x07) << 4));
}

// ANSI colour index (0-7) of a PC colour (0-7): blue and red, cyan and brown
// swap places between the two numberings.
constexpr int AnsiColour(int pc) {
  constexpr int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[pc & 7];
}

// Appends the SGR sequence that takes a terminal from attribute `from` to
// attribute `to`; from < 0 means the terminal's state is unknown, so every
// component is set. Colours are always explicit: light grey on black is
// 37;40, never the terminal's default colours.
void AppendSgr(std::string& out, int from, uint8_t to);

}  // namespace kit
