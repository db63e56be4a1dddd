#include "zolan/table.h"

#include <algorithm>
#include <charconv>

#include "zolan/escape.h"

namespace zolan {
namespace {

constexpr int kGap = 2;  // blanks between the columns of the text table

void PadTo(Out& out, std::string_view text, int width, bool right) {
  int pad = width - DisplayWidth(text);
  if (right) out.Spaces(pad);
  out << text;
  if (!right) out.Spaces(pad);
}

// A number value as text, in `buf`.
template <size_t N>
std::string_view FormatNumber(char (&buf)[N], const Value& v, Kind kind, int mhz_decimals) {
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
              ? std::to_chars(buf, buf + N, v.d / 1000, std::chars_format::fixed, mhz_decimals)
              : std::to_chars(buf, buf + N, v.d);
      break;
  }
  return std::string_view(buf, static_cast<size_t>(r.ptr - buf));
}

int FrequencyWidth(int decimals) {
  return 3 + 1 + decimals;  // 145.005, 450.0125
}

// The aligned table of the screens' words. Widths are fixed by the schema,
// so each row is written as it comes.
class TextWriter final : public Writer {
 public:
  explicit TextWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    if (schema_.channels) {
      Cell("Canal", 5, true);
      if (schema_.from_plan) Cell("Línea", 5, true);
      Cell(schema_.rx_heading, FrequencyWidth(schema_.mhz_decimals), true);
      Cell(schema_.tx_heading, FrequencyWidth(schema_.mhz_decimals), true);
    }
    for (const Column& c : schema_.columns)
      if (c.ForPeople()) Cell(c.heading, Width(c), c.kind != Kind::kText);
    if (schema_.from_plan) Cell("Nombre", 0, false);
    EndLine();
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    if (schema_.channels) {
      Number(entry.number, 5);
      if (schema_.from_plan) Number(entry.line, 5);
      const int fw = FrequencyWidth(schema_.mhz_decimals);
      if (entry.channel) {
        Frequency(entry.channel->rx_khz, fw);
        Frequency(entry.channel->tx_khz, fw);
      } else {
        Cell("", fw, true);
        Cell("", fw, true);
      }
    }
    if (refused) {
      int span = 0;
      for (const Column& c : schema_.columns)
        if (c.ForPeople()) span += Width(c) + kGap;
      Cell("rechazado: ", 0, false);
      AppendPlainText(out_, refused->reason);
      out_.Spaces(span - kGap - DisplayWidth("rechazado: ") - DisplayWidth(refused->reason));
      first_ = false;
    } else {
      for (size_t i = 0; i < schema_.columns.size(); ++i) {
        const Column& c = schema_.columns[i];
        if (!c.ForPeople()) continue;
        const Value& v = i < values.size() ? values[i] : Value{};
        Separate();
        if (c.kind == Kind::kText) {
          AppendPlainText(out_, v.s);
          out_.Spaces(Width(c) - DisplayWidth(v.s));
        } else {
          PadTo(out_, FormatNumber(tmp_, v, c.kind, schema_.mhz_decimals), Width(c), true);
        }
      }
    }
    if (schema_.from_plan) {
      Separate();
      AppendPlainText(out_, entry.name);
    }
    EndLine();
  }

  void End() override { out_.Flush(); }

 private:
  static int Width(const Column& c) { return std::max(c.width, DisplayWidth(c.heading)); }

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
    Cell(FormatNumber(tmp_, Value::Real(khz), Kind::kKhz, schema_.mhz_decimals), width, true);
  }
  void EndLine() {
    out_.TrimTrailingBlanks();
    out_ << '\n';
    out_.RowDone();
    first_ = true;
  }

  Out& out_;
  Schema schema_;
  bool first_ = true;
  char tmp_[400];
};

void AppendCsvValue(Out& out, const Value& v) {
  switch (v.tag) {
    case Value::Tag::kNone:
      break;
    case Value::Tag::kInt:
      out.Int(v.i);
      break;
    case Value::Tag::kReal:
      out.Shortest(v.d);
      break;
    case Value::Tag::kText:
      AppendCsvField(out, v.s);
      break;
  }
}

void AppendJsonValue(Out& out, const Value& v) {
  switch (v.tag) {
    case Value::Tag::kNone:
      out << "null";
      break;
    case Value::Tag::kInt:
      out.Int(v.i);
      break;
    case Value::Tag::kReal:
      out.Shortest(v.d);
      break;
    case Value::Tag::kText:
      AppendJsonString(out, v.s);
      break;
  }
}

// One heading row of keys, then a row per entry.
class CsvWriter final : public Writer {
 public:
  explicit CsvWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    if (schema_.channels) out_ << "channel,line,name,mode,rx_khz,tx_khz,";
    for (const Column& c : schema_.columns)
      if (c.ForData()) out_ << c.key << ',';
    out_ << "status,reason_code,reason\n";
    out_.RowDone();
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    if (schema_.channels) {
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
    }
    for (size_t i = 0; i < schema_.columns.size(); ++i) {
      if (!schema_.columns[i].ForData()) continue;
      if (!refused && i < values.size()) AppendCsvValue(out_, values[i]);
      out_ << ',';
    }
    if (refused) {
      out_ << "refused," << refused->code << ',';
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
};

// JSON Lines: one object per entry, numbers as numbers.
class JsonWriter final : public Writer {
 public:
  explicit JsonWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override { schema_ = schema; }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board*) override {
    out_ << '{';
    if (schema_.channels) {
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
      out_ << ',';
    }
    if (refused) {
      out_ << "\"status\":\"refused\",\"reason_code\":\"" << refused->code << "\",\"reason\":";
      AppendJsonString(out_, refused->reason);
    } else {
      for (size_t i = 0; i < schema_.columns.size(); ++i) {
        if (!schema_.columns[i].ForData()) continue;
        out_ << '"' << schema_.columns[i].key << "\":";
        AppendJsonValue(out_, i < values.size() ? values[i] : Value{});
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
};

}  // namespace

void AppendText(Out& out, const Value& v, Kind kind, int mhz_decimals) {
  switch (v.tag) {
    case Value::Tag::kNone:
      break;
    case Value::Tag::kInt:
      out.Int(v.i);
      break;
    case Value::Tag::kReal:
      if (kind == Kind::kKhz) {
        out.Fixed(v.d / 1000, mhz_decimals);
      } else {
        out.Shortest(v.d);
      }
      break;
    case Value::Tag::kText:
      out << v.s;
      break;
  }
}

std::optional<Format> ParseFormat(std::string_view name) {
  if (name == "text") return Format::kText;
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  if (name == "html") return Format::kHtml;
  return std::nullopt;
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
