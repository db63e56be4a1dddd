// Buffered output: rows are formatted into one buffer that goes out in large
// writes, so a plan of any length is written with constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolan {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be written; the caller gives up.
  virtual bool Write(std::string_view bytes) = 0;
  // The errno of the failed write, 0 when unknown.
  virtual int error() const { return 0; }
};

// Appends to a string (tests, and messages collected for one line).
class StringSink final : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Writes to a file descriptor, through short writes and interruptions.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override;
  int error() const override { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

class Out {
 public:
  explicit Out(ByteSink& sink, size_t flush_at = 1 << 16) : sink_(sink), flush_at_(flush_at) {
    buf_.reserve(flush_at + 4096);
  }
  ~Out() { Flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& operator<<(std::string_view s) {
    buf_.append(s);
    return *this;
  }
  Out& operator<<(char c) {
    buf_.push_back(c);
    return *this;
  }
  Out& Int(long long n) {
    if (n >= 0 && n < 10) return *this << static_cast<char>('0' + n);
    return LongInt(n);
  }
  // The shortest decimal that reads back as v ("145005", "150006.25").
  Out& Shortest(double v);
  // v with exactly `decimals` decimals, as the screens show frequencies.
  Out& Fixed(double v, int decimals);
  Out& Spaces(int n) {
    if (n > 0) buf_.append(static_cast<size_t>(n), ' ');
    return *this;
  }
  // Rows are flushed only when done, so the row being written is all here.
  void TrimTrailingBlanks() {
    while (!buf_.empty() && buf_.back() == ' ') buf_.pop_back();
  }
  // Ends a row: the buffer goes out once it is large enough.
  void RowDone() {
    if (buf_.size() >= flush_at_) Flush();
  }
  bool Flush();
  bool failed() const { return failed_; }
  size_t Pending() const { return buf_.size(); }
  // What was written since Pending() gave `mark`, within the current row.
  std::string_view Since(size_t mark) const { return std::string_view(buf_).substr(mark); }

 private:
  // The text of the last numbers written by Shortest, by their bits: a plan
  // repeats the same few constants (steps, crystals) row after row.
  struct ShortestText {
    uint64_t bits = 0;
    uint8_t size = 0;  // 0: empty slot
    char text[31];
  };
  static constexpr int kShortestSlots = 32;

  Out& LongInt(long long n);

  ByteSink& sink_;
  size_t flush_at_;
  std::string buf_;
  bool failed_ = false;
  ShortestText shortest_[kShortestSlots];
};

}  // namespace zolan
