// Records of a CSV file, pushed in as the bytes arrive. Fields are split on
// the file's delimiter (the first comma or semicolon outside quotes decides,
// so a spreadsheet's semicolon export reads too); a field in double quotes
// keeps delimiters, line breaks and doubled quotes; LF, CRLF or a lone CR
// ends a record. A UTF-8 byte order mark at the start is dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolan {

struct CsvError {
  long line = 0;  // where the fault is (for an open quote: where it opened)
  std::string reason;
};

class CsvReader {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // One record and the line of the file it starts on.
    virtual void Record(long line, std::span<const std::string> fields) = 0;
  };

  // A record longer than max_record bytes is a fault: memory stays bounded
  // whatever the file holds.
  explicit CsvReader(Sink& sink, size_t max_record = 65536) : sink_(sink), max_(max_record) {}

  // False once the file is found faulty; error() says where and why.
  bool Feed(std::string_view bytes);
  // The end of the file: the last record, or the open quote's fault.
  bool Finish();
  const std::optional<CsvError>& error() const { return error_; }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted };
  bool Fail(long line, std::string reason);
  bool Take(char c);
  void Append(char c);
  void EndField();
  void EndRecord();
  bool IsDelimiter(char c);

  Sink& sink_;
  size_t max_;
  State state_ = State::kFieldStart;
  char delimiter_ = 0;  // 0 until the file shows it
  size_t bom_seen_ = 0;
  bool bom_done_ = false;
  bool after_cr_ = false;
  bool record_open_ = false;
  long line_ = 1;
  long record_line_ = 1;
  long quote_line_ = 1;
  size_t record_bytes_ = 0;
  std::vector<std::string> fields_;
  size_t field_count_ = 0;
  std::optional<CsvError> error_;
};

}  // namespace zolan
