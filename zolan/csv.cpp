#include "zolan/csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace zolan {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// DOS editors and COPY ended a text file with it: taken as the end.
constexpr char kDosEnd = 0x1A;

// The bytes the text check looks at one by one: control bytes other than
// tab and the line ends, and every byte of 0x80 or more.
constexpr std::array<bool, 256> kUnusual = [] {
  std::array<bool, 256> unusual{};
  for (int c = 0; c < 256; ++c)
    unusual[c] = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x7F;
  return unusual;
}();

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ByteText(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Windows-1252's characters for 0x80 to 0x9F, in UTF-8; the five bytes it
// leaves undefined read as U+FFFD. From 0xA0 on it is Latin-1: the code
// point is the byte.
constexpr std::string_view kCp1252High[32] = {
    "\u20AC", "\uFFFD", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021",
    "\u02C6", "\u2030", "\u0160", "\u2039", "\u0152", "\uFFFD", "\u017D", "\uFFFD",
    "\uFFFD", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022", "\u2013", "\u2014",
    "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\uFFFD", "\u017E", "\u0178",
};

// A field of a Windows-1252 file in UTF-8, in place.
void FromCp1252(std::string& field) {
  if (std::all_of(field.begin(), field.end(), [](char c) { return (c & 0x80) == 0; })) return;
  std::string utf8;
  utf8.reserve(field.size() * 2);
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8 += c;
    } else if (b < 0xA0) {
      utf8 += kCp1252High[b - 0x80];
    } else {
      utf8 += static_cast<char>(0xC0 | b >> 6);
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  field.swap(utf8);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool AllHexDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  });
}

// What a text file is when its first line says it is no CSV: the records
// of an EPROM image (zolan karvon encode writes them), a web page (zolan's
// --format html), JSON (--format json), XML, RTF or PDF. Empty when it may
// be a plan.
std::string KnownNotPlan(std::string_view held) {
  const size_t first = held.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  std::string_view line = held.substr(first);
  line = line.substr(0, line.find_first_of("\r\n"));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  constexpr std::string_view kImage = " (¿una imagen de EPROM? la lee «zolan karvon decode»)";
  if (line.size() >= 11 && line[0] == ':' && AllHexDigits(line.substr(1)))
    return "es Intel HEX" + std::string(kImage);
  if (line.size() >= 10 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9' &&
      AllHexDigits(line.substr(2)))
    return "son S-records" + std::string(kImage);
  if (StartsWithNoCase(line, "<!doctype html") || StartsWithNoCase(line, "<html"))
    return "es una página HTML";
  if (StartsWithNoCase(line, "<?xml")) return "es XML o una página XHTML";
  if (line.starts_with("{\\rtf")) return "es un documento RTF; guárdelo como CSV";
  if (line.starts_with("%PDF-")) return "es un PDF";
  if (line.starts_with('{') || line.starts_with('[')) return "es JSON";
  return {};
}

}  // namespace

bool CsvReader::Fail(long line, std::string reason) {
  error_ = CsvError{line, std::move(reason)};
  return false;
}

bool CsvReader::NotText(long line, std::string reason) {
  error_ = CsvError{line, std::move(reason), true};
  return false;
}

// Every byte of the file in order: printable ASCII and the line ends at
// once, the rest in CheckUnusual.
bool CsvReader::CheckText(unsigned char c) {
  if (kUnusual[c] | slow_) [[unlikely]]
    return CheckUnusual(c);
  return true;
}

// A control byte ends the reading; what it says of the file comes from the
// first bytes: a spreadsheet's own file (a ZIP archive for .xlsx and .ods,
// an OLE2 one for .xls), UTF-16 text, or nothing known. Bytes of 0x80 or
// more are followed as UTF-8.
bool CsvReader::CheckUnusual(unsigned char c) {
  if (offset_ < 3) head_[offset_++] = static_cast<char>(c);
  const bool good = FollowText(c);
  slow_ = offset_ < 3 || utf8_needed_ > 0 || dos_end_;
  return good;
}

bool CsvReader::FollowText(unsigned char c) {
  if (dos_end_) return NotText(line_, "hay bytes tras el fin de texto de DOS (0x1A)");
  if (c < 0x20 || c == 0x7F) {
    if (c == '\t' || c == '\n' || c == '\r') {
      if (utf8_needed_ > 0) record_utf8_ = false;
      utf8_needed_ = 0;
      return true;
    }
    if (c == kDosEnd) {
      dos_end_ = true;
      return true;
    }
    const std::string_view head(head_, static_cast<size_t>(offset_));
    if (head == "PK\x03" || head == "\xD0\xCF\x11")
      return NotText(line_,
                     "es el archivo de una hoja de cálculo (.xlsx, .ods o .xls); guárdela como "
                     "CSV");
    if (c == 0 && (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") ||
                   (head.size() >= 2 && (head[0] == 0 || head[1] == 0))))
      return NotText(line_, "es texto UTF-16; guárdelo como CSV UTF-8");
    return NotText(
        line_, "el byte " + ByteText(c) + " de la línea " + std::to_string(line_) + " no es texto");
  }
  if (c < 0x80) {
    if (utf8_needed_ > 0) record_utf8_ = false;  // a continuation byte was due
    utf8_needed_ = 0;
    return true;
  }
  if (utf8_needed_ > 0) {
    if (c <= 0xBF) {
      --utf8_needed_;
      return true;
    }
    record_utf8_ = false;
    utf8_needed_ = 0;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    utf8_needed_ = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    utf8_needed_ = 2;
  } else if (c >= 0xF0 && c <= 0xF4) {
    utf8_needed_ = 3;
  } else {
    record_utf8_ = false;
  }
  return true;
}

void CsvReader::Append(char c) {
  if (field_count_ == 0) field_count_ = 1;
  fields_[field_count_ - 1].push_back(c);
}

void CsvReader::EndField() {
  if (field_count_ == 0) field_count_ = 1;
  ++field_count_;
  if (fields_.size() < field_count_) fields_.resize(field_count_);
  fields_[field_count_ - 1].clear();
}

// The record's fields hold every byte it has but its delimiters and
// quotes, which are never letters, digits or a KARVON image's bytes.
bool CsvReader::HasAsciiWord() const {
  for (size_t f = 0; f < field_count_; ++f)
    for (char c : fields_[f])
      if (IsAsciiAlnum(static_cast<unsigned char>(c))) return true;
  return false;
}

bool CsvReader::EpromBytes() const {
  bool high = false;
  for (size_t f = 0; f < field_count_; ++f) {
    for (char c : fields_[f]) {
      const auto u = static_cast<unsigned char>(c);
      if (u != '.' && u < 0xF0) return false;
      high = high || u >= 0xF0;
    }
  }
  return high;
}

bool CsvReader::EndRecord() {
  if (utf8_needed_ > 0) record_utf8_ = false;
  utf8_needed_ = 0;
  // Text in a one-byte code page has its words in ASCII letters around the
  // accented ones; bytes that are neither UTF-8 nor such text are no plan.
  if (!record_utf8_ && !HasAsciiWord()) {
    const std::string line = "la línea " + std::to_string(record_line_) + " no es texto";
    return NotText(record_line_, EpromBytes() ? line +
                                                    " (¿una imagen de EPROM? la lee «zolan karvon "
                                                    "decode»)"
                                              : line);
  }
  // A file is read as UTF-8 until a record is not: from there on it is in
  // Windows-1252, the code page of a spreadsheet's Windows export (and
  // Latin-1 with more letters), and its text is turned into UTF-8.
  if (!record_utf8_) cp1252_ = true;
  record_utf8_ = true;
  if (field_count_ == 0) field_count_ = 1;
  if (cp1252_)
    for (size_t f = 0; f < field_count_; ++f) FromCp1252(fields_[f]);
  sink_.Record(record_line_, std::span<const std::string>(fields_.data(), field_count_));
  field_count_ = 0;
  fields_[0].clear();
  record_bytes_ = 0;
  record_open_ = false;
  state_ = State::kFieldStart;
  return true;
}

bool CsvReader::Take(char c) {
  if (!CheckText(static_cast<unsigned char>(c))) return false;
  if (c == kDosEnd) return true;
  if (after_cr_) {
    after_cr_ = false;
    if (c == '\n') return true;  // the LF of a CRLF already ended the record
  }
  if (!record_open_) {
    record_open_ = true;
    record_line_ = line_;
    if (fields_.empty()) fields_.resize(1);
    fields_[0].clear();
    field_count_ = 1;
  }
  if (++record_bytes_ > max_)
    return Fail(record_line_, "línea demasiado larga (más de " + std::to_string(max_) + " bytes)");
  const bool line_end = c == '\n' || c == '\r';
  switch (state_) {
    case State::kFieldStart:
    case State::kUnquoted:
      if (c == '"' && state_ == State::kFieldStart) {
        state_ = State::kQuoted;
        quote_line_ = line_;
      } else if (line_end) {
        if (!EndRecord()) return false;
      } else if (c == delimiter_) {
        EndField();
        state_ = State::kFieldStart;
      } else {
        Append(c);
        state_ = State::kUnquoted;
      }
      break;
    case State::kQuoted:
      if (c == '"') {
        state_ = State::kQuoteInQuoted;
      } else {
        Append(c);
      }
      break;
    case State::kQuoteInQuoted:
      if (c == '"') {
        Append('"');
        state_ = State::kQuoted;
      } else if (line_end) {
        if (!EndRecord()) return false;
      } else if (c == delimiter_) {
        EndField();
        state_ = State::kFieldStart;
      } else if (c != ' ' && c != '\t') {
        return Fail(line_, "texto tras las comillas de cierre de un campo");
      }
      break;
  }
  if (c == '\n' || (c == '\r' && state_ != State::kQuoted)) ++line_;
  if (c == '\r' && state_ != State::kQuoted) after_cr_ = true;
  return true;
}

bool CsvReader::Push(char c) {
  return delimiter_ ? Take(c) : Hold(c);
}

// The bytes of the first record that is not blank wait here until it ends:
// a semicolon outside quotes anywhere in it makes the file's delimiter ';'.
bool CsvReader::Hold(char c) {
  held_.push_back(c);
  if (c == '"') {
    held_quoted_ = !held_quoted_;
    held_content_ = true;
  } else if (held_quoted_) {
    held_content_ = true;
  } else if (c == '\n' || c == '\r') {
    if (held_content_) return Replay();
  } else if (c == ';') {
    held_semicolon_ = true;
  } else if (c != ',' && c != ' ' && c != '\t') {
    held_content_ = true;
  }
  // A first record past the limit faults as any other would.
  if (held_.size() > max_) return Replay();
  return true;
}

bool CsvReader::Replay() {
  if (std::string kind = KnownNotPlan(held_); !kind.empty()) return NotText(line_, kind);
  delimiter_ = held_semicolon_ ? ';' : ',';
  std::string held;
  held.swap(held_);
  for (char c : held)
    if (!Take(c)) return false;
  return true;
}

bool CsvReader::Feed(std::string_view bytes) {
  if (error_) return false;
  size_t i = 0;
  while (!bom_done_ && i < bytes.size()) {
    if (bytes[i] != kByteOrderMark[bom_seen_]) {
      // Not a mark after all: the bytes taken for one are data.
      bom_done_ = true;
      std::string_view held = kByteOrderMark.substr(0, bom_seen_);
      for (char c : held)
        if (!Push(c)) return false;
      break;
    }
    ++i;
    if (++bom_seen_ == kByteOrderMark.size()) bom_done_ = true;
  }
  for (; i < bytes.size() && !delimiter_; ++i)
    if (!Hold(bytes[i])) return false;
  for (; i < bytes.size(); ++i)
    if (!Take(bytes[i])) return false;
  return true;
}

bool CsvReader::Finish() {
  if (error_) return false;
  if (!bom_done_) {
    bom_done_ = true;
    for (char c : kByteOrderMark.substr(0, bom_seen_))
      if (!Push(c)) return false;
  }
  if (!delimiter_ && !Replay()) return false;
  if (state_ == State::kQuoted) return Fail(quote_line_, "comillas sin cerrar");
  if (record_open_) return EndRecord();
  return true;
}

}  // namespace zolan
