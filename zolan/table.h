// The rows zolan writes and the formats it writes them in. Every row comes
// from one entry (a channel of the command line or a row of a plan) and holds
// either the family's results or the reason the entry was refused; a refused
// entry keeps its place in the output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "radio/refusal.h"
#include "zolan/frequency.h"
#include "zolan/out.h"

namespace zolan {

// Frequencies for people are in MHz with four decimals in every family, as
// the finest steps (6.25 and 12.5 kHz) need them; the data formats give kHz.
inline constexpr int kMhzDecimals = 4;

enum class Kind : uint8_t {
  kInt,     // a whole number
  kKhz,     // a frequency: kHz in csv and json, MHz (kMhzDecimals) for people
  kNumber,  // any other number, shortest everywhere
  kText,    // text, diode and matrix columns included ("010010101")
};

// Which formats show a column: some values read best as the screens' text
// for people and as numbers for scripts.
enum class In : uint8_t { kAll, kTextOnly, kDataOnly };

struct Column {
  std::string_view key;      // csv heading and json key
  std::string_view heading;  // text heading, in the screens' words
  int width;                 // text width (the heading may be wider)
  Kind kind;
  In in = In::kAll;

  bool ForPeople() const { return in != In::kDataOnly; }  // text and html
  bool ForData() const { return in != In::kTextOnly; }    // csv and json
};

// Two tables of columns as one, for a family whose outputs share columns.
template <size_t A, size_t B>
constexpr std::array<Column, A + B> Join(const Column (&a)[A], const Column (&b)[B]) {
  std::array<Column, A + B> all{};
  for (size_t i = 0; i < A; ++i) all[i] = a[i];
  for (size_t i = 0; i < B; ++i) all[A + i] = b[i];
  return all;
}
template <size_t A, size_t B>
constexpr std::array<Column, A + B> Join(const std::array<Column, A>& a, const Column (&b)[B]) {
  std::array<Column, A + B> all{};
  for (size_t i = 0; i < A; ++i) all[i] = a[i];
  for (size_t i = 0; i < B; ++i) all[A + i] = b[i];
  return all;
}

// One cell. No member has a default of its own, so a family can fill a
// row's cells in place without clearing them first; Value{} is kNone.
struct Value {
  enum class Tag : uint8_t { kNone, kInt, kReal, kText };
  Tag tag;
  long long i;
  double d;
  std::string_view s;

  static constexpr Value Int(long long n) { return Value{Tag::kInt, n, 0, {}}; }
  static constexpr Value Real(double v) { return Value{Tag::kReal, 0, v, {}}; }
  static constexpr Value Text(std::string_view t) { return Value{Tag::kText, 0, 0, t}; }
};

// A setting the numbers of every row depend on (the radio, its step, its
// crystal band): a line above the text table and on the job sheet, and a
// column of every CSV row and a field of every JSON object, so a saved
// result says how it was computed.
struct Setting {
  std::string_view key;    // csv heading and json key: "model", "step_khz"
  std::string_view label;  // its line for people: "Modelo", "Paso"
  Value value;
  std::string_view unit = {};  // shown after the value for people: "kHz"
  In in = In::kAll;            // kTextOnly: the data carries it in a column
};

struct Schema {
  std::string_view title;           // the job sheet's title, e.g. "MT-318 · diodos"
  std::span<const Column> columns;  // the family's result columns
  std::span<const Setting> settings = {};
  std::string_view rx_heading = "Frec.RX";
  std::string_view tx_heading = "Frec.TX";
  bool from_plan = false;  // entries come with plan lines and names
  bool channels = true;    // rows are channels (false: an inverse's one answer)
};

// Where one row came from.
struct Entry {
  long number = 0;                   // 1, 2, ... in input order
  long line = 0;                     // line in the plan; 0 on the command line
  std::string_view name;             // the plan's name for the channel, if any
  const Channel* channel = nullptr;  // null when the entry is no channel
};

struct Refusal {
  radio::RefusalCode code;  // for scripts, by its word: "out_of_band", "off_raster", ...
  std::string_view reason;  // for people, in Spanish
};

class Svg;

// A family's programming board for the job sheet.
class Board {
 public:
  virtual ~Board() = default;
  // Size of the drawing in millimetres, as it prints.
  virtual double Width() const = 0;
  virtual double Height() const = 0;
  virtual void Draw(Svg& svg) const = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Begin(const Schema& schema) = 0;
  // values: one per schema column (ignored when refused).
  virtual void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
                   const Board* board) = 0;
  // The next rows, one for each of `names`, are of `entry` and are
  // alternatives, one of them to be chosen (LX-27's crystal bands without
  // --band): for people they go under the channel, `what` saying what to
  // choose ("a elegir una banda: 1, 2 o 3"), each named on the sheet. The
  // data formats keep a row each, the channel in every one.
  virtual void Alternatives(const Entry& /*entry*/, std::span<const std::string_view> /*names*/,
                            std::string_view /*what*/) {}
  virtual void End() = 0;
};

enum class Format { kText, kCsv, kJson, kHtml };

std::unique_ptr<Writer> MakeWriter(Format format, Out& out);
std::unique_ptr<Writer> MakeHtmlWriter(Out& out);

// Text of a value as the text table and the job sheet show it.
void AppendText(Out& out, const Value& v, Kind kind);

// "Paso: 12.5 kHz": a setting for people, its label padded to `label_width`.
void AppendSetting(Out& out, const Setting& setting, int label_width);

}  // namespace zolan
