#include "kit/core/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kit {
namespace {
bool Digit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::optional<double> ParseReal(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < t.size() && Digit(t[i])) ++i;
    return i > start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!digits()) return std::nullopt;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return std::nullopt;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // Both from_chars and strtod round correctly, so 450012.5 and 250006.25
  // are exact and both give the same double; from_chars is the quicker.
  // What it will not give (a leading +, a number beyond a double's range)
  // goes to strtod, whose answer stands.
  const std::string_view unsigned_part = t[0] == '+' ? t.substr(1) : t;
  double quick = 0;
  const auto [end, error] =
      std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), quick);
  if (error == std::errc() && end == unsigned_part.data() + unsigned_part.size()) return quick;
  // A number too big for a double is no number: an infinity would pass for
  // a value.
  std::string copy(t);
  double v = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int16_t> ParseInt(std::string_view t) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return std::nullopt;
  long value = 0;
  for (; i < t.size(); ++i) {
    if (!Digit(t[i])) return std::nullopt;
    value = value * 10 + (t[i] - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::string_view FirstWord(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string FormatFixed(double v, int width, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

std::string FormatInt(long long n, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", width, n);
  return buf;
}

}  // namespace kit
