#include "zolan/csv.h"

namespace zolan {
namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}

bool CsvReader::Fail(long line, std::string reason) {
  error_ = CsvError{line, std::move(reason)};
  return false;
}

bool CsvReader::IsDelimiter(char c) {
  if (delimiter_ == 0 && (c == ',' || c == ';')) delimiter_ = c;
  return c == delimiter_;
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

void CsvReader::EndRecord() {
  if (field_count_ == 0) field_count_ = 1;
  sink_.Record(record_line_, std::span<const std::string>(fields_.data(), field_count_));
  field_count_ = 0;
  fields_[0].clear();
  record_bytes_ = 0;
  record_open_ = false;
  state_ = State::kFieldStart;
}

bool CsvReader::Take(char c) {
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
        EndRecord();
      } else if (IsDelimiter(c)) {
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
        EndRecord();
      } else if (IsDelimiter(c)) {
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

bool CsvReader::Feed(std::string_view bytes) {
  if (error_) return false;
  size_t i = 0;
  while (!bom_done_ && i < bytes.size()) {
    if (bytes[i] != kByteOrderMark[bom_seen_]) {
      // Not a mark after all: the bytes taken for one are data.
      bom_done_ = true;
      std::string_view held = kByteOrderMark.substr(0, bom_seen_);
      for (char c : held)
        if (!Take(c)) return false;
      break;
    }
    ++i;
    if (++bom_seen_ == kByteOrderMark.size()) bom_done_ = true;
  }
  for (; i < bytes.size(); ++i)
    if (!Take(bytes[i])) return false;
  return true;
}

bool CsvReader::Finish() {
  if (error_) return false;
  if (!bom_done_) {
    bom_done_ = true;
    for (char c : kByteOrderMark.substr(0, bom_seen_))
      if (!Take(c)) return false;
  }
  if (state_ == State::kQuoted) return Fail(quote_line_, "comillas sin cerrar");
  if (record_open_) EndRecord();
  return true;
}

}  // namespace zolan
