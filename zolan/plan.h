// Channel plans read from CSV, row by row as the bytes arrive, in either of
// two layouts told apart by the first row:
//  - two columns rx,tx: frequencies as on the command line (bare numbers
//    in kHz), tx empty for simplex, an optional header row (a first row
//    whose first field has no digit);
//  - CHIRP's layout, known by its header row (a column named Frequency or
//    Location): columns found by name, unknown ones ignored; Frequency in
//    MHz, Duplex blank, +, -, split or off in any case, Offset in MHz (for
//    split: the TX frequency itself).
// A number may have a decimal comma ("145,600000" in a file split on
// semicolons, "\"145,600000\"" quoted in one split on commas) and points
// grouping its thousands ("145.612,50"), as a spreadsheet exports it where
// the comma is the decimal mark.
// A row that cannot be a channel is handed on with the reason, so the
// others go on; a file that is not CSV, or a CHIRP header without its
// Frequency column, stops the reading with the line and the reason. So does
// a first row that is zolan's own answer (its text table or CSV of
// channels), as a file that is no text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zolan/csv.h"
#include "zolan/frequency.h"

namespace zolan {

struct PlanEntry {
  long line = 0;              // the row's line in the file
  std::string_view location;  // CHIRP's Location, else empty
  std::string_view name;      // CHIRP's Name, else empty
  std::optional<Channel> channel;
  std::string_view refusal;  // why there is no channel
};

class PlanReader : CsvReader::Sink {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void Entry(const PlanEntry& entry) = 0;
  };

  explicit PlanReader(Sink& sink) : sink_(sink), csv_(*this) {}

  bool Feed(std::string_view bytes);
  bool Finish();
  // Set once the file is found faulty.
  const std::optional<CsvError>& error() const { return error_ ? error_ : csv_.error(); }

 private:
  enum class Layout { kUnknown, kTwoColumns, kChirp };
  void Record(long line, std::span<const std::string> fields) override;
  void TwoColumnRow(long line, std::span<const std::string> fields);
  void ChirpRow(long line, std::span<const std::string> fields);
  bool ChirpHeader(long line, std::span<const std::string> fields);
  void Refuse(PlanEntry& entry, std::string reason);
  // A number field as ParseFrequency reads it: a decimal comma becomes a
  // point and thousands points go, in `slot`'s own buffer (two numbers of a
  // row may need one).
  std::string_view Number(std::string_view field, int slot);

  Sink& sink_;
  CsvReader csv_;
  Layout layout_ = Layout::kUnknown;
  int location_col_ = -1, name_col_ = -1, frequency_col_ = -1, duplex_col_ = -1, offset_col_ = -1;
  std::string reason_;
  std::string decimal_[2];
  std::optional<CsvError> error_;
};

}  // namespace zolan
