// Buffered output: rows are formatted into one buffer that goes out in large
// writes, so a plan of any length is written with constant memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  explicit Out(ByteSink& sink, size_t flush_at = 1 << 16)
      : sink_(sink), flush_at_(flush_at), capacity_(flush_at + 4096), buf_(new char[capacity_]) {}
  ~Out() { Flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& operator<<(std::string_view s) {
    Room(s.size());
    char* to = buf_.get() + size_;
    if (s.size() <= 8) {
      // Most cells are a few bytes: no call for them.
      for (char c : s) *to++ = c;
    } else {
      std::memcpy(to, s.data(), s.size());
    }
    size_ += s.size();
    return *this;
  }
  Out& operator<<(char c) {
    Room(1);
    buf_[size_++] = c;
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
    if (n <= 0) return *this;
    const auto count = static_cast<size_t>(n);
    Room(std::max<size_t>(count, 16));
    if (count <= 16) {
      std::memcpy(buf_.get() + size_, "                ", 16);  // one store
    } else {
      std::memset(buf_.get() + size_, ' ', count);
    }
    size_ += count;
    return *this;
  }
  // Rows are flushed only when done, so the row being written is all here.
  void TrimTrailingBlanks() {
    while (size_ > 0 && buf_[size_ - 1] == ' ') --size_;
  }
  // Ends a row: the buffer goes out once it is large enough.
  void RowDone() {
    if (size_ >= flush_at_) Flush();
  }
  bool Flush();
  bool failed() const { return failed_; }
  size_t Pending() const { return size_; }
  // What was written since Pending() gave `mark`, within the current row.
  std::string_view Since(size_t mark) const {
    return std::string_view(buf_.get() + mark, size_ - mark);
  }

 private:
  // The text of numbers written by Shortest, by their bits: a plan repeats
  // the same few constants (steps, crystals) row after row. Each set holds
  // the last numbers of its bits, newest first.
  struct ShortestText {
    uint64_t bits = 0;
    uint8_t size = 0;  // 0: empty slot
    char text[31];
  };
  static constexpr int kShortestSets = 64;
  static constexpr int kShortestWays = 4;

  void Room(size_t n) {
    if (capacity_ - size_ < n) Grow(n);
  }
  // Makes room for n more bytes: a row longer than the buffer.
  void Grow(size_t n);
  Out& LongInt(long long n);

  ByteSink& sink_;
  size_t flush_at_;
  size_t capacity_;
  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
  bool failed_ = false;
  ShortestText shortest_[kShortestSets][kShortestWays];
};

}  // namespace zolan
