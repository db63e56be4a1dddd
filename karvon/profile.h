// The four KARVON models as the generator's screens show them: the banner, the
// spacing menu's rows and the texts of each step, over the model's numbers
// (karvon/calc/model.h). Each executable is built for one model and holds that
// model's profile alone.
#pragma once

#include <array>
#include <string_view>

#include "karvon/calc/model.h"

namespace karvon {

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
  bool choosable;  // the model offers the step
};

struct ModelProfile {
  std::string_view program;          // the executable's file name
  std::string_view banner_line;      // 79 columns, the middle line of the banner
  std::array<StepRow, 5> step_rows;  // menu rows 9 to 13; the choosable ones are the offered steps
  ModelNumbers numbers;              // band, steps, synthesizer family, offset
};

// The menu rows of a model: its offered steps can be chosen, the rest show
// "(No accesible)".
constexpr std::array<StepRow, 5> StepRowsOf(Model m, std::array<double, 5> khz) {
  std::array<StepRow, 5> rows{};
  for (int i = 0; i < 5; ++i) rows[i] = {khz[i], Offers(NumbersOf(m), khz[i])};
  return rows;
}

// clang-format off
constexpr ModelProfile ProfileOf(Model m) {
  switch (m) {
    case Model::k5913:
      return {"karvon5913",
              "   ║  ZOLAN ... Two way radios ------ KARVON 5913 -------   UHF (400-512)  ║   ",
              StepRowsOf(m, {6.25, 10, 12.5, 15, 25}), NumbersOf(m)};
    case Model::k5986a:
      return {"karvon5986a",
              "   ║  ZOLAN ... Two way radios ------KARVON 5986A-------   VHF (135-175)   ║   ",
              StepRowsOf(m, {5, 6.25, 10, 12.5, 25}), NumbersOf(m)};
    case Model::k5986b:
      return {"karvon5986b",
              "   ║  ZOLAN ... Two way radios ------ KARVON 5986B -------   VHF (30-50)   ║   ",
              StepRowsOf(m, {5, 6.25, 10, 12.5, 25}), NumbersOf(m)};
    case Model::k5907:
      break;
  }
  return {"karvon5907",
          "   ║  ZOLAN ... Two way radios ------ KARVON 5907 -------   VHF (210-280)  ║   ",
          StepRowsOf(m, {5, 6.25, 10, 12.5, 25}), NumbersOf(m)};
}
// clang-format on

// The profile of one model as a constant of its own, so that an executable
// naming one model carries that model's data and no other.
template <Model M>
inline constexpr ModelProfile kProfile = ProfileOf(M);

}  // namespace karvon
