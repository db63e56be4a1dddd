#include "zolan/plan.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace zolan {
namespace {

// True for a record without fields too, which is why Record can read fields[0] after this test.
bool Blank(std::span<const std::string> fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const std::string& f) { return Trim(f).empty(); });
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Named(std::string_view field, std::string_view name) {
  field = Trim(field);
  return field.size() == name.size() &&
         std::equal(field.begin(), field.end(), name.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

std::string_view Field(std::span<const std::string> fields, int col) {
  // A column the header lacks (-1) and a row too short to reach it both read as empty.
  if (col < 0 || col >= static_cast<int>(fields.size())) return {};
  return Trim(fields[col]);
}

}  // namespace

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "145.612" in "145.612,50": one to three digits, then groups of three after
// each point, as a spreadsheet's number format with thousands writes them.
bool GroupedThousands(std::string_view whole) {
  if (!whole.empty() && (whole.front() == '-' || whole.front() == '+')) whole.remove_prefix(1);
  const size_t first = whole.find('.');
  if (first == 0 || first > 3) return false;
  for (size_t at = first; at < whole.size(); at += 4) {
    if (whole[at] != '.' || at + 4 > whole.size()) return false;
    for (size_t i = at + 1; i < at + 4; ++i)
      if (!IsDigit(whole[i])) return false;
  }
  return std::all_of(whole.begin(), whole.begin() + static_cast<long>(first), IsDigit);
}

// zolan's own answers given as a plan: the text table's first line, the
// CSV's keys. Empty when the first record may be a plan's.
std::string ZolanAnswer(std::span<const std::string> fields) {
  const std::string_view first = Trim(fields[0]);
  constexpr std::string_view kAnswer = " de zolan, no un plan";
  for (std::string_view head : {"Modelo: ", "Canales: ", "Imagen: "})
    if (first.starts_with(head)) return "es la salida de texto" + std::string(kAnswer);
  auto keys = [&](std::initializer_list<std::string_view> names) {
    if (fields.size() < names.size()) return false;
    size_t i = 0;
    for (std::string_view name : names)
      if (Trim(fields[i++]) != name) return false;
    return true;
  };
  if (keys({"channel", "line", "name", "mode", "rx_khz", "tx_khz"}) ||
      keys({"family", "model", "step_khz", "band", "fits"}))
    return "es la salida CSV" + std::string(kAnswer);
  return {};
}

}  // namespace

// A number with a decimal comma reads as its twin with a point: "145,6"
// in a semicolon file, or in a comma file's quoted field (where alone a
// comma can be), and with points grouping its thousands ("145.612,50").
// A point without a comma is the decimal point, as always.
std::string_view PlanReader::Number(std::string_view field, int slot) {
  const size_t comma = field.find(',');
  if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos)
    return field;
  const std::string_view whole = field.substr(0, comma);
  const bool grouped = whole.find('.') != std::string_view::npos;
  if (field.find('.', comma) != std::string_view::npos || (grouped && !GroupedThousands(whole)))
    return field;
  std::string& with_point = decimal_[slot];
  with_point.clear();
  for (char c : whole)
    if (c != '.') with_point += c;
  with_point += '.';
  with_point += field.substr(comma + 1);
  return with_point;
}

bool PlanReader::Feed(std::string_view bytes) {
  // Record may set error_ while csv_ is feeding, so it is tested again afterwards.
  return !error_ && csv_.Feed(bytes) && !error_;
}

bool PlanReader::Finish() {
  return !error_ && csv_.Finish() && !error_;
}

void PlanReader::Refuse(PlanEntry& entry, std::string reason) {
  reason_ = std::move(reason);
  entry.channel.reset();
  entry.refusal = reason_;
}

void PlanReader::Record(long line, std::span<const std::string> fields) {
  if (error_ || Blank(fields)) return;
  if (layout_ == Layout::kUnknown) {
    if (std::string kind = ZolanAnswer(fields); !kind.empty()) {
      error_ = CsvError{line, std::move(kind), true};
      return;
    }
    const bool chirp = std::any_of(fields.begin(), fields.end(), [](const std::string& f) {
      return Named(f, "Frequency") || Named(f, "Location");
    });
    if (chirp) {
      if (ChirpHeader(line, fields)) layout_ = Layout::kChirp;
      return;
    }
    layout_ = Layout::kTwoColumns;
    std::string_view first = Trim(fields[0]);
    if (std::none_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return;  // the header row
  }
  if (layout_ == Layout::kChirp) {
    ChirpRow(line, fields);
  } else {
    TwoColumnRow(line, fields);
  }
}

void PlanReader::TwoColumnRow(long line, std::span<const std::string> fields) {
  PlanEntry entry;
  entry.line = line;
  std::string_view rx = Field(fields, 0), tx = Field(fields, 1);
  auto rx_khz = ParseFrequency(Number(rx, 0));
  std::optional<double> tx_khz;
  if (!tx.empty()) tx_khz = ParseFrequency(Number(tx, 1));
  // Emptiness is tested before the parse result, so a missing number and a malformed one get
  // different reasons.
  if (rx.empty()) {
    Refuse(entry, "falta la frecuencia de RX");
  } else if (!rx_khz) {
    Refuse(entry, "RX no es una frecuencia: " + std::string(rx));
  } else if (!tx.empty() && !tx_khz) {
    // Trailing separators are accepted: only extra columns with text in them refuse the row.
    Refuse(entry, "TX no es una frecuencia: " + std::string(tx));
  } else if (fields.size() > 2 && !Blank(fields.subspan(2))) {
    Refuse(entry, "sobran columnas: se esperan rx,tx");
  } else {
    entry.channel = tx_khz ? Channel{*rx_khz, *tx_khz, true} : Channel{*rx_khz, *rx_khz, false};
  }
  sink_.Entry(entry);
}

bool PlanReader::ChirpHeader(long line, std::span<const std::string> fields) {
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    int* col = Named(fields[i], "Location")    ? &location_col_
               : Named(fields[i], "Name")      ? &name_col_
               : Named(fields[i], "Frequency") ? &frequency_col_
               : Named(fields[i], "Duplex")    ? &duplex_col_
               : Named(fields[i], "Offset")    ? &offset_col_
                                               : nullptr;
    // When a column name is repeated, the leftmost one counts.
    if (col && *col < 0) *col = i;
  }
  // Reached when the header was recognised by Location alone.
  if (frequency_col_ < 0) {
    error_ = CsvError{line, "falta la columna Frequency en la cabecera"};
    return false;
  }
  return true;
}

void PlanReader::ChirpRow(long line, std::span<const std::string> fields) {
  PlanEntry entry;
  entry.line = line;
  entry.location = Field(fields, location_col_);
  entry.name = Field(fields, name_col_);
  std::string_view frequency = Field(fields, frequency_col_);
  std::string_view duplex = Field(fields, duplex_col_);
  std::string_view offset = Field(fields, offset_col_);
  auto rx = ParseFrequency(Number(frequency, 0), Unit::kMhz);
  if (frequency.empty()) {
    Refuse(entry, "falta la frecuencia (Frequency)");
  } else if (!rx) {
    Refuse(entry, "Frequency no es una frecuencia: " + std::string(frequency));
  } else if (duplex.empty() || Named(duplex, "off")) {
    // off: the radio does not transmit here; its board still holds a TX
    // setting, which is then the receive frequency.
    entry.channel = Channel{*rx, *rx, false};
  } else if (duplex != "+" && duplex != "-" && !Named(duplex, "split")) {
    Refuse(entry,
           "Duplex desconocido: " + std::string(duplex) + " (se espera vacío, +, -, split u off)");
  } else if (offset.empty()) {
    Refuse(entry, "falta Offset para Duplex " + std::string(duplex));
  } else {
    // The shifted case may need two converted numbers at once, so frequency and offset use
    // separate slots; sharing one would let the second overwrite the first.
    std::optional<double> tx = Named(duplex, "split")
                                   ? ParseFrequency(Number(offset, 1), Unit::kMhz)
                                   : ParseShiftedFrequency(Number(frequency, 0), Number(offset, 1),
                                                           duplex == "+" ? 1 : -1, Unit::kMhz);
    if (tx) {
      entry.channel = Channel{*rx, *tx, true};
    } else {
      Refuse(entry, "Offset no es una frecuencia: " + std::string(offset));
    }
  }
  sink_.Entry(entry);
}

}  // namespace zolan
