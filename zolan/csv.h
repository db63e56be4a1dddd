// Records of a CSV file, pushed in as the bytes arrive. Fields are split on
// the file's delimiter: a semicolon when the first record that is not blank
// holds one outside quotes (a spreadsheet's export in a locale whose decimal
// mark is the comma: "145,6;145,0"), else a comma. A field in double quotes
// keeps delimiters, line breaks and doubled quotes; LF, CRLF or a lone CR
// ends a record. A UTF-8 byte order mark at the start is dropped.
//
// The file must be text: a control byte other than tab and the line ends
// (a spreadsheet's own file, a program, UTF-16), or a record that is not
// UTF-8 and holds no ASCII letter or digit (an EPROM image), is a fault
// that says the file is no CSV plan; so is text whose first line is known
// to be something else (Intel HEX, S-records, HTML, XML, JSON, RTF, PDF).
// Text is UTF-8 until a record is not; from that record on the file is in
// Windows-1252 (a spreadsheet's Windows export), and its fields are handed
// on in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolan {

struct CsvError {
  long line = 0;  // where the fault is (for an open quote: where it opened)
  std::string reason;
  bool not_text = false;  // the file is no text at all: no plan of any layout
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
  // ',' or ';' once the first record that is not blank has ended; 0 before.
  char delimiter() const { return delimiter_; }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted };
  bool Fail(long line, std::string reason);
  bool NotText(long line, std::string reason);
  bool Push(char c);
  bool Hold(char c);
  bool Replay();
  bool Take(char c);
  bool CheckText(unsigned char c);
  bool CheckUnusual(unsigned char c);
  bool FollowText(unsigned char c);
  bool HasAsciiWord() const;
  bool EpromBytes() const;
  void Append(char c);
  void EndField();
  bool EndRecord();

  Sink& sink_;
  size_t max_;
  State state_ = State::kFieldStart;
  char delimiter_ = 0;  // 0 until the first record that is not blank ends
  // Until then its bytes are held here, to be split once it is known.
  std::string held_;
  bool held_quoted_ = false;
  bool held_semicolon_ = false;
  bool held_content_ = false;
  // The text check: the first bytes of the file (for the signature of a
  // spreadsheet's own file) and the record so far.
  char head_[3] = {};
  int offset_ = 0;       // bytes in head_
  int utf8_needed_ = 0;  // continuation bytes the current character still needs
  bool record_utf8_ = true;
  bool cp1252_ = false;   // a record was not UTF-8: the file is in Windows-1252
  bool slow_ = true;      // every byte goes through CheckUnusual (the first ones, within UTF-8)
  bool dos_end_ = false;  // 0x1A was read: nothing may follow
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
