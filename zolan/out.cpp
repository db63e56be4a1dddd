/*
 * Moves output towards its sink: bytes gather in one buffer that Grow enlarges and Flush hands
 * over, and number text is formed first and then appended like any other text.
 */
#include "zolan/out.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "kit/posix/file_io.h"

namespace zolan {

bool FdSink::Write(std::string_view bytes) {
  error_ = kit::posix::WriteBytes(fd_, bytes);
  return error_ == 0;
}

void Out::Grow(size_t n) {
  // At least doubles, so a long row is not copied again at each append.
  const size_t capacity = std::max(2 * capacity_, size_ + n);
  std::unique_ptr<char[]> buf(new char[capacity]);
  std::memcpy(buf.get(), buf_.get(), size_);
  buf_ = std::move(buf);
  capacity_ = capacity;
}

Out& Out::LongInt(long long n) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
  return *this << std::string_view(tmp, static_cast<size_t>(r.ptr - tmp));
}

Out& Out::Shortest(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  static_assert(kShortestSets == 64);
  // The top 6 bits of the product pick one of the 64 sets.
  ShortestText* set = shortest_[(bits * 0x9E3779B97F4A7C15u) >> 58];
  for (int i = 0; i < kShortestWays; ++i)
    if (set[i].size != 0 && set[i].bits == bits)
      return *this << std::string_view(set[i].text, set[i].size);
  // Drops the oldest of the four and frees slot 0; a hit leaves the order alone.
  std::move_backward(set, set + kShortestWays - 1, set + kShortestWays);
  // The shortest text of a double is at most 24 characters.
  auto r = std::to_chars(set[0].text, set[0].text + sizeof set[0].text, v);
  set[0].bits = bits;
  set[0].size = static_cast<uint8_t>(r.ptr - set[0].text);
  return *this << std::string_view(set[0].text, set[0].size);
}

Out& Out::Fixed(double v, int decimals) {
  char tmp[400];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
  return *this << std::string_view(tmp, static_cast<size_t>(r.ptr - tmp));
}

bool Out::Flush() {
  // After one failure nothing more is written, yet size_ is still reset, so the buffer does not
  // keep growing.
  if (!failed_ && size_ > 0 && !sink_.Write(std::string_view(buf_.get(), size_))) failed_ = true;
  size_ = 0;
  return !failed_;
}

}  // namespace zolan
