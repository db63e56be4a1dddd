#include "zolan/out.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>

namespace zolan {

bool FdSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

Out& Out::LongInt(long long n) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, n);
  buf_.append(tmp, r.ptr);
  return *this;
}

Out& Out::Shortest(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  ShortestText& slot = shortest_[(bits * 0x9E3779B97F4A7C15u) >> 59];
  static_assert(kShortestSlots == 32);
  if (slot.size == 0 || slot.bits != bits) {
    // The shortest text of a double is at most 24 characters.
    auto r = std::to_chars(slot.text, slot.text + sizeof slot.text, v);
    slot.bits = bits;
    slot.size = static_cast<uint8_t>(r.ptr - slot.text);
  }
  buf_.append(slot.text, slot.size);
  return *this;
}

Out& Out::Fixed(double v, int decimals) {
  char tmp[400];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
  buf_.append(tmp, r.ptr);
  return *this;
}

bool Out::Flush() {
  if (!failed_ && !buf_.empty() && !sink_.Write(buf_)) failed_ = true;
  buf_.clear();
  return !failed_;
}

}  // namespace zolan
