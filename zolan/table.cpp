#include "zolan/table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "zolan/escape.h"

namespace zolan {
namespace {

constexpr int kGap = 2;  // blanks between the columns of the text table
// "Modelo: ", "Paso:   ": the settings' values line up, as karvon decode's.
constexpr int kSettingLabelWidth = 8;

const Value kNoValue{};  // of a column the family gave no value for

void PadTo(Out& out, std::string_view text, int width, bool right) {
  int pad = width - DisplayWidth(text);
  if (right) out.Spaces(pad);
  out << text;
  if (!right) out.Spaces(pad);
}

// A number value as text, in `buf`.
template <size_t N>
std::string_view FormatNumber(char (&buf)[N], const Value& v, Kind kind) {
  std::to_chars_result r{buf, {}};
  switch (v.tag) {
    case Value::Tag::kNone:
    case Value::Tag::kText:
      break;
    case Value::Tag::kInt:
      r = std::to_chars(buf, buf + N, v.i);
      break;
    case Value::Tag::kReal:
      r = kind == Kind::kKhz
              ? std::to_chars(buf, buf + N, v.d / 1000, std::chars_format::fixed, kMhzDecimals)
              : std::to_chars(buf, buf + N, v.d);
      break;
  }
  return std::string_view(buf, static_cast<size_t>(r.ptr - buf));
}

constexpr int kFrequencyWidth = 3 + 1 + kMhzDecimals;  // 450.0125

// The cells a row takes from its entry alone (number, line, name, the
// channel's frequencies), kept as written for the next row: a family that
// writes several rows for one entry, one per crystal band, formats them once.
class EntryCells {
 public:
  // Writes the kept cells when `entry` is the entry they were written for.
  bool Repeat(const Entry& entry, Out& out) const {
    if (!Same(entry)) return false;
    out << bytes_;
    return true;
  }
  // Keeps what `out` got since `mark` as the cells of `entry`.
  void Keep(const Entry& entry, const Out& out, size_t mark) {
    kept_ = true;
    number_ = entry.number;
    line_ = entry.line;
    name_.assign(entry.name);
    has_channel_ = entry.channel != nullptr;
    if (has_channel_) channel_ = *entry.channel;
    bytes_.assign(out.Since(mark));
  }

 private:
  static bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  }
  bool Same(const Entry& e) const {
    if (!kept_ || e.number != number_ || e.line != line_ || e.name != name_ ||
        (e.channel != nullptr) != has_channel_)
      return false;
    return !has_channel_ ||
           (SameBits(e.channel->rx_khz, channel_.rx_khz) &&
            SameBits(e.channel->tx_khz, channel_.tx_khz) && e.channel->duplex == channel_.duplex);
  }

  bool kept_ = false;
  long number_ = 0;
  long line_ = 0;
  std::string name_;
  bool has_channel_ = false;
  Channel channel_;
  std::string bytes_;
};

// The aligned table of the screens' words. Widths are fixed by the schema,
// so each row is written as it comes.
class TextWriter final : public Writer {
 public:
  explicit TextWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    // The settings, one a line, and a blank line before the table.
    for (const Setting& s : schema_.settings) {
      AppendSetting(out_, s, kSettingLabelWidth);
      out_ << '\n';
    }
    if (!schema_.settings.empty()) out_ << '\n';
    widths_.clear();
    refused_span_ = 0;
    for (const Column& c : schema_.columns) {
      widths_.push_back(std::max(c.width, DisplayWidth(c.heading)));
      if (c.ForPeople()) refused_span_ += widths_.back() + kGap;
    }
    if (schema_.channels) {
      Cell("Canal", 5, true);
      if (schema_.from_plan) Cell("Línea", 5, true);
      Cell(schema_.rx_heading, kFrequencyWidth, true);
      Cell(schema_.tx_heading, kFrequencyWidth, true);
    }
    for (const Column& c : schema_.columns)
      if (c.ForPeople())
        Cell(c.heading, widths_[&c - schema_.columns.data()], c.kind != Kind::kText);
    if (schema_.from_plan) Cell("Nombre", 0, false);
    EndLine();
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    const bool alternative = alternatives_left_ > 0;
    if (alternative) {
      // Under the channel's line, an "o" (or) before every alternative but
      // the first, at the end of the channel's cells.
      out_.Spaces(EntryWidth() - 1);
      out_ << (alternatives_left_ < alternatives_ ? 'o' : ' ');
      first_ = false;
      --alternatives_left_;
    } else if (schema_.channels) {
      WriteEntryCells(entry);
    }
    if (refused) {
      static constexpr std::string_view kRefused = "rechazado: ";
      Cell(kRefused, 0, false);
      const int reason = AppendPlainText(out_, refused->reason);
      out_.Spaces(refused_span_ - kGap - DisplayWidth(kRefused) - reason);
      first_ = false;
    } else {
      for (size_t i = 0; i < schema_.columns.size(); ++i) {
        const Column& c = schema_.columns[i];
        if (!c.ForPeople()) continue;
        const Value& v = i < values.size() ? values[i] : kNoValue;
        const int gap = first_ ? 0 : kGap;
        first_ = false;
        if (c.kind == Kind::kText) {
          out_.Spaces(gap);
          out_.Spaces(widths_[i] - AppendPlainText(out_, v.s));
        } else {
          // Numbers are ASCII, one column a byte, and right aligned: the gap
          // and the padding are one run of blanks.
          const std::string_view number = FormatNumber(tmp_, v, c.kind);
          out_.Spaces(gap + std::max(0, widths_[i] - static_cast<int>(number.size())));
          out_ << number;
        }
      }
    }
    if (schema_.from_plan && !alternative) {
      Separate();
      AppendPlainText(out_, entry.name);
    }
    EndLine();
  }

  void Alternatives(const Entry& entry, std::span<const std::string_view> names,
                    std::string_view what) override {
    WriteEntryCells(entry);
    Separate();
    out_ << what;  // the family's own words, the last cell but the name
    if (schema_.from_plan) {
      Separate();
      AppendPlainText(out_, entry.name);
    }
    EndLine();
    alternatives_ = alternatives_left_ = static_cast<int>(names.size());
  }

  void End() override { out_.Flush(); }

 private:
  // The cells of the entry: number, line, frequencies.
  void WriteEntryCells(const Entry& entry) {
    if (entry_cells_.Repeat(entry, out_)) {
      first_ = false;
      return;
    }
    const size_t mark = out_.Pending();
    Number(entry.number, 5);
    if (schema_.from_plan) Number(entry.line, 5);
    if (entry.channel) {
      Frequency(entry.channel->rx_khz, kFrequencyWidth);
      Frequency(entry.channel->tx_khz, kFrequencyWidth);
    } else {
      Cell("", kFrequencyWidth, true);
      Cell("", kFrequencyWidth, true);
    }
    entry_cells_.Keep(entry, out_, mark);
  }
  int EntryWidth() const {
    return 5 + (schema_.from_plan ? kGap + 5 : 0) + 2 * (kGap + kFrequencyWidth);
  }
  void Separate() {
    if (!first_) out_.Spaces(kGap);
    first_ = false;
  }
  void Cell(std::string_view text, int width, bool right) {
    Separate();
    PadTo(out_, text, width, right);
  }
  void Number(long n, int width) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
    Cell(n > 0 ? std::string_view(tmp, r.ptr - tmp) : std::string_view(), width, true);
  }
  void Frequency(double khz, int width) {
    Cell(FormatNumber(tmp_, Value::Real(khz), Kind::kKhz), width, true);
  }
  void EndLine() {
    out_.TrimTrailingBlanks();
    out_ << '\n';
    out_.RowDone();
    first_ = true;
  }

  Out& out_;
  Schema schema_;
  std::vector<int> widths_;  // of each column, its heading's included
  int refused_span_ = 0;     // the columns a refusal's reason spans
  EntryCells entry_cells_;
  int alternatives_ = 0;       // rows of the current alternatives
  int alternatives_left_ = 0;  // of them, still to come
  bool first_ = true;
  char tmp_[400];
};

// A cell of the data formats: numbers as they are (kHz, never MHz), text
// quoted as the format quotes it, a missing value empty in CSV and null in
// JSON.
void AppendDataValue(Out& out, const Value& v, bool json) {
  switch (v.tag) {
    case Value::Tag::kNone:
      if (json) out << "null";
      break;
    case Value::Tag::kInt:
      out.Int(v.i);
      break;
    case Value::Tag::kReal:
      out.Shortest(v.d);
      break;
    case Value::Tag::kText:
      if (json) {
        AppendJsonString(out, v.s);
      } else {
        AppendCsvField(out, v.s);
      }
      break;
  }
}

// The settings' cells as every row of a data format carries them, made once:
// "LX-27,12.5," for CSV, "\"model\":\"LX-27\",\"step_khz\":12.5," for JSON.
std::string DataSettings(const Schema& schema, bool json) {
  StringSink text;
  {
    Out out(text);
    for (const Setting& s : schema.settings) {
      if (s.in == In::kTextOnly) continue;
      if (json) {
        out << '"' << s.key << "\":";
        AppendDataValue(out, s.value, /*json=*/true);
      } else {
        AppendDataValue(out, s.value, /*json=*/false);
      }
      out << ',';
    }
  }
  return text.text;
}

// One heading row of keys, then a row per entry.
class CsvWriter final : public Writer {
 public:
  explicit CsvWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    settings_ = DataSettings(schema_, false);
    if (schema_.channels) out_ << "channel,line,name,mode,rx_khz,tx_khz,";
    for (const Setting& s : schema_.settings)
      if (s.in != In::kTextOnly) out_ << s.key << ',';
    for (const Column& c : schema_.columns)
      if (c.ForData()) out_ << c.key << ',';
    out_ << "status,reason_code,reason\n";
    out_.RowDone();
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    if (schema_.channels && !entry_cells_.Repeat(entry, out_)) {
      const size_t mark = out_.Pending();
      out_.Int(entry.number) << ',';
      if (entry.line > 0) out_.Int(entry.line);
      out_ << ',';
      AppendCsvField(out_, entry.name);
      out_ << ',';
      if (entry.channel) {
        out_ << (entry.channel->duplex ? "duplex" : "simplex") << ',';
        out_.Shortest(entry.channel->rx_khz) << ',';
        out_.Shortest(entry.channel->tx_khz) << ',';
      } else {
        out_ << ",,,";
      }
      // The settings go with the entry's cells: kept with them, one copy
      // for every row after the first.
      out_ << settings_;
      entry_cells_.Keep(entry, out_, mark);
    } else if (!schema_.channels) {
      out_ << settings_;
    }
    for (size_t i = 0; i < schema_.columns.size(); ++i) {
      if (!schema_.columns[i].ForData()) continue;
      if (!refused && i < values.size()) AppendDataValue(out_, values[i], /*json=*/false);
      out_ << ',';
    }
    if (refused) {
      out_ << "refused," << radio::JsonWord(refused->code) << ',';
      AppendCsvField(out_, refused->reason);
    } else {
      out_ << "ok,,";
    }
    out_ << '\n';
    out_.RowDone();
  }

  void End() override { out_.Flush(); }

 private:
  Out& out_;
  Schema schema_;
  std::string settings_;  // the settings' cells of every row
  EntryCells entry_cells_;
};

// JSON Lines: one object per entry, numbers as numbers.
class JsonWriter final : public Writer {
 public:
  explicit JsonWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    settings_ = DataSettings(schema_, true);
    keys_.clear();
    for (const Column& c : schema_.columns) keys_.push_back('"' + std::string(c.key) + "\":");
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    out_ << '{';
    if (schema_.channels && !entry_cells_.Repeat(entry, out_)) {
      const size_t mark = out_.Pending();
      out_ << "\"channel\":";
      out_.Int(entry.number);
      out_ << ",\"line\":";
      if (entry.line > 0) {
        out_.Int(entry.line);
      } else {
        out_ << "null";
      }
      out_ << ",\"name\":";
      AppendJsonString(out_, entry.name);
      if (entry.channel) {
        out_ << ",\"mode\":\"" << (entry.channel->duplex ? "duplex" : "simplex") << '"';
        out_ << ",\"rx_khz\":";
        out_.Shortest(entry.channel->rx_khz);
        out_ << ",\"tx_khz\":";
        out_.Shortest(entry.channel->tx_khz);
      } else {
        out_ << ",\"mode\":null,\"rx_khz\":null,\"tx_khz\":null";
      }
      out_ << ',' << settings_;  // kept with the entry's cells, as in CSV
      entry_cells_.Keep(entry, out_, mark);
    } else if (!schema_.channels) {
      out_ << settings_;
    }
    if (refused) {
      out_ << "\"status\":\"refused\",\"reason_code\":\"" << radio::JsonWord(refused->code)
           << "\",\"reason\":";
      AppendJsonString(out_, refused->reason);
    } else {
      for (size_t i = 0; i < schema_.columns.size(); ++i) {
        if (!schema_.columns[i].ForData()) continue;
        out_ << keys_[i];
        AppendDataValue(out_, i < values.size() ? values[i] : kNoValue, /*json=*/true);
        out_ << ',';
      }
      out_ << "\"status\":\"ok\"";
    }
    out_ << "}\n";
    out_.RowDone();
  }

  void End() override { out_.Flush(); }

 private:
  Out& out_;
  Schema schema_;
  std::vector<std::string> keys_;  // "key": of each column
  std::string settings_;           // the settings' fields of every object
  EntryCells entry_cells_;
};

}  // namespace

void AppendText(Out& out, const Value& v, Kind kind) {
  switch (v.tag) {
    case Value::Tag::kNone:
      break;
    case Value::Tag::kInt:
      out.Int(v.i);
      break;
    case Value::Tag::kReal:
      if (kind == Kind::kKhz) {
        out.Fixed(v.d / 1000, kMhzDecimals);
      } else {
        out.Shortest(v.d);
      }
      break;
    case Value::Tag::kText:
      out << v.s;
      break;
  }
}

void AppendSetting(Out& out, const Setting& setting, int label_width) {
  out << setting.label << ':';
  out.Spaces(std::max(1, label_width - 1 - DisplayWidth(setting.label)));
  AppendText(out, setting.value, Kind::kNumber);
  if (!setting.unit.empty()) out << ' ' << setting.unit;
}

std::unique_ptr<Writer> MakeWriter(Format format, Out& out) {
  switch (format) {
    case Format::kText:
      return std::make_unique<TextWriter>(out);
    case Format::kCsv:
      return std::make_unique<CsvWriter>(out);
    case Format::kJson:
      return std::make_unique<JsonWriter>(out);
    case Format::kHtml:
      return MakeHtmlWriter(out);
  }
  return nullptr;
}

}  // namespace zolan
