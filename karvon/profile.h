// The four KARVON models: everything in which the generators differ. Each
// executable is built for one model and holds that model's profile alone; the
// table below is the one place the models are described.
#pragma once

#include <array>
#include <string_view>

namespace karvon {

enum class Model { k5913, k5986a, k5986b, k5907 };
enum class Family { kUhf, kVhf };
enum class OffsetSense { kBelow, kAbove };  // receiver synthesizer at RX minus / plus the offset

// The texts that go with a step value, the same in every model offering it.
struct StepTexts {
  double khz;
  std::string_view row;      // "6.25 Khz", as a menu row and a "(No accesible)" row show it
  std::string_view item;     // the 33-column menu item
  std::string_view summary;  // shown in the plan confirmation
  std::string_view error;    // third line of the step error box
};

inline constexpr std::array<StepTexts, 6> kStepTexts = {{
    {5, "5.00 Khz", "      5.00 Khz                   ", "5.00 Khz", "5 khz ."},
    {6.25, "6.25 Khz", "      6.25 Khz                   ", "6.25 Khz", "6.25 khz ."},
    {10, "10.0 Khz", "      10.0 Khz                   ", "10.0 Khz", "10 khz ."},
    {12.5, "12.5 Khz", "      12.5 Khz                   ", "12.5 Khz", "12.5 khz ."},
    {15, "15.0 Khz", "      15.0 Khz                   ", "15.0 Khz", "15 khz ."},
    {25, "25.0 Khz", "      25.0 Khz                   ", "25.0 Khz", "25 khz ."},
}};

constexpr const StepTexts& TextsOf(double khz) {
  for (const StepTexts& t : kStepTexts)
    if (t.khz == khz) return t;
  return kStepTexts[0];
}

inline constexpr std::string_view kMenuPrincipalItem = "         MENU PRINCIPAL          ";

// One of the five rows between the spacing menu's title and "MENU PRINCIPAL".
struct StepRow {
  double khz;
  bool choosable;
};

struct ReferenceCode {
  double step_khz;
  int code;  // 12 bits, written into positions 5 to 7 of every synthesizer word
};

struct ModelProfile {
  std::string_view program;      // the executable's file name
  std::string_view banner_line;  // 79 columns, the middle line of the banner
  double lowest_khz;
  double highest_khz;
  std::array<StepRow, 5> step_rows;  // menu rows 9 to 13; the choosable ones are the offered steps
  Family family;
  double receiver_offset_khz;
  OffsetSense sense;
  std::array<ReferenceCode, 4> reference_codes;
  int reference_code_count;
};

// clang-format off
// R times the step is the same within a family (2400 for UHF, 4800 for VHF).
inline constexpr std::array<ReferenceCode, 4> kUhfCodes = {{{10, 240}, {12.5, 192}, {15, 160}, {25, 96}}};
inline constexpr std::array<ReferenceCode, 4> kVhfCodes = {{{5, 960}, {6.25, 768}, {10, 480}, {0, 0}}};

constexpr ModelProfile ProfileOf(Model m) {
  switch (m) {
    case Model::k5913:
      return {"karvon5913",
              "   ║  ZOLAN ... Two way radios ------ KARVON 5913 -------   UHF (400-512)  ║   ",
              400000, 512000,
              {{{6.25, false}, {10, true}, {12.5, true}, {15, true}, {25, true}}},
              Family::kUhf, 45000, OffsetSense::kBelow, kUhfCodes, 4};
    case Model::k5986a:
      return {"karvon5986a",
              "   ║  ZOLAN ... Two way radios ------KARVON 5986A-------   VHF (135-175)   ║   ",
              135000, 175000,
              {{{5, true}, {6.25, true}, {10, true}, {12.5, false}, {25, false}}},
              Family::kVhf, 21600, OffsetSense::kBelow, kVhfCodes, 3};
    case Model::k5986b:
      return {"karvon5986b",
              "   ║  ZOLAN ... Two way radios ------ KARVON 5986B -------   VHF (30-50)   ║   ",
              30000, 50000,
              {{{5, true}, {6.25, true}, {10, true}, {12.5, false}, {25, false}}},
              Family::kVhf, 21600, OffsetSense::kAbove, kVhfCodes, 3};
    case Model::k5907:
      break;
  }
  return {"karvon5907",
          "   ║  ZOLAN ... Two way radios ------ KARVON 5907 -------   VHF (210-280)  ║   ",
          210000, 280000,
          {{{5, false}, {6.25, true}, {10, true}, {12.5, false}, {25, false}}},
          Family::kVhf, 21600, OffsetSense::kBelow, kVhfCodes, 3};
}

// clang-format on

// The profile of one model as a constant of its own, so that an executable
// naming one model carries that model's data and no other.
template <Model M>
inline constexpr ModelProfile kProfile = ProfileOf(M);

}  // namespace karvon
