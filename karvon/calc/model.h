// The numbers of the four KARVON models: band, offered steps, synthesizer
// family, receiver offset and its sense, and per family the divider modulus and
// the reference codes. Everything the arithmetic of a model reads is here; the
// texts that go with a model (its banner, its spacing menu) stay with the
// generator's screens.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace karvon {

enum class Model { k5913, k5986a, k5986b, k5907 };
enum class Family { kUhf, kVhf };
// Where the receive synthesizer runs: at RX minus the offset, or plus it.
enum class OffsetSense { kBelow, kAbove };

inline constexpr std::array<Model, 4> kModels = {Model::k5913, Model::k5986a, Model::k5986b,
                                                 Model::k5907};

struct ModelNumbers {
  double lowest_khz;                    // inclusive, for RX, TX and operating frequencies alike
  double highest_khz;                   // inclusive
  std::array<double, 4> offered_steps;  // kHz, in the order the spacing menu visits them
  int offered_step_count;
  Family family;
  double receiver_offset_khz;
  OffsetSense sense;
};

// clang-format off
constexpr ModelNumbers NumbersOf(Model m) {
  switch (m) {
    case Model::k5913:  return {400000, 512000, {10, 12.5, 15, 25}, 4, Family::kUhf, 45000, OffsetSense::kBelow};
    case Model::k5986a: return {135000, 175000, {5, 6.25, 10, 0},   3, Family::kVhf, 21600, OffsetSense::kBelow};
    case Model::k5986b: return {30000,  50000,  {5, 6.25, 10, 0},   3, Family::kVhf, 21600, OffsetSense::kAbove};
    case Model::k5907:  break;
  }
  return                     {210000, 280000, {6.25, 10, 0, 0},  2, Family::kVhf, 21600, OffsetSense::kBelow};
}
// clang-format on

// The model as the build and the command line name it: "5913", "5986a",
// "5986b", "5907".
constexpr std::string_view ModelId(Model m) {
  switch (m) {
    case Model::k5913:
      return "5913";
    case Model::k5986a:
      return "5986a";
    case Model::k5986b:
      return "5986b";
    case Model::k5907:
      break;
  }
  return "5907";
}

constexpr std::optional<Model> ModelFromId(std::string_view id) {
  for (Model m : kModels)
    if (ModelId(m) == id) return m;
  return std::nullopt;
}

// Position 1 to the count: the offered step there; past the last (the menu's
// "MENU PRINCIPAL") 0, which is no step.
constexpr double OfferedStep(const ModelNumbers& n, int position) {
  return position >= 1 && position <= n.offered_step_count ? n.offered_steps[position - 1] : 0;
}

constexpr bool Offers(const ModelNumbers& n, double step_khz) {
  for (int i = 0; i < n.offered_step_count; ++i)
    if (n.offered_steps[i] == step_khz) return true;
  return false;
}

// N = modulus x P + A: the synthesizer's dual-modulus prescaler.
constexpr int DividerModulus(Family f) {
  return f == Family::kUhf ? 80 : 40;
}

// The 12-bit reference code of a step, carried in positions 5 to 7 of every
// synthesizer word. Within a family the code times the step is one constant
// (2400 for UHF, 4800 for VHF): the reference divider for that step.
struct ReferenceCode {
  double step_khz;
  int code;
};

inline constexpr std::array<ReferenceCode, 4> kUhfCodes = {
    {{10, 240}, {12.5, 192}, {15, 160}, {25, 96}}};
inline constexpr std::array<ReferenceCode, 3> kVhfCodes = {{{5, 960}, {6.25, 768}, {10, 480}}};

constexpr std::span<const ReferenceCode> ReferenceCodes(Family f) {
  if (f == Family::kUhf) return kUhfCodes;
  return kVhfCodes;
}

// None for a step the family has no code for (no model offers such a step).
constexpr std::optional<int> ReferenceCodeOf(Family f, double step_khz) {
  for (const ReferenceCode& r : ReferenceCodes(f))
    if (r.step_khz == step_khz) return r.code;
  return std::nullopt;
}

}  // namespace karvon
