#include "zolan/frequency.h"

#include <algorithm>
#include <string>

#include "kit/core/numbers.h"
#include "zolan/text.h"

namespace zolan {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number in decimal: (-1)^negative x digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  long exponent = 0;
};

// Length of the longest start of `t` that is a number of line input's
// syntax, 0 when it does not start with one.
size_t NumberLength(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i > start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!digits()) return 0;
  size_t end = i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return end;
    end = i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits()) end = i;
  }
  return end;
}

// The number of a text NumberLength accepted whole.
Decimal ToDecimal(std::string_view t) {
  Decimal d;
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') d.negative = t[i++] == '-';
  std::string all;
  long fraction_digits = 0;
  bool in_fraction = false;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      in_fraction = true;
      continue;
    }
    all.push_back(t[i]);
    if (in_fraction) ++fraction_digits;
  }
  long exponent = 0;
  if (i < t.size()) {
    ++i;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    // Saturates far beyond any double, so the value still overflows or
    // underflows as it must.
    for (; i < t.size(); ++i) exponent = std::min(exponent * 10 + (t[i] - '0'), 100000000L);
    if (negative) exponent = -exponent;
  }
  size_t first = all.find_first_not_of('0');
  d.digits = first == std::string::npos ? std::string() : all.substr(first);
  d.exponent = exponent - fraction_digits;
  return d;
}

// The value of a decimal as the screens' input would read its digits.
std::optional<double> ToKhz(const Decimal& d) {
  if (d.digits.empty()) return 0.0;
  std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
  return kit::ParseReal(text);
}

struct Split {
  std::string_view number;
  Unit unit;
};

std::optional<Split> SplitUnit(std::string_view text, Unit bare) {
  text = Trim(text);
  size_t n = NumberLength(text);
  if (n == 0) return std::nullopt;
  std::string_view unit = Trim(text.substr(n));
  if (unit.empty()) return Split{text.substr(0, n), bare};
  if (SameLetters(unit, "k") || SameLetters(unit, "khz"))
    return Split{text.substr(0, n), Unit::kKhz};
  if (SameLetters(unit, "m") || SameLetters(unit, "mhz"))
    return Split{text.substr(0, n), Unit::kMhz};
  return std::nullopt;
}

std::optional<Decimal> KhzDecimal(std::string_view text, Unit bare) {
  auto split = SplitUnit(text, bare);
  if (!split) return std::nullopt;
  Decimal d = ToDecimal(split->number);
  if (split->unit == Unit::kMhz && !d.digits.empty()) d.exponent += 3;
  return d;
}

// Magnitudes of equal exponent as digit strings: compare, add, subtract.
int CompareDigits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int s = carry;
    if (i < a.size()) s += a[a.size() - 1 - i] - '0';
    if (i < b.size()) s += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b with a >= b.
std::string SubtractDigits(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int s = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) s -= b[b.size() - 1 - i] - '0';
    borrow = s < 0;
    out.push_back(static_cast<char>('0' + (s + 10) % 10));
  }
  while (out.size() > 1 && out.back() == '0') out.pop_back();
  std::reverse(out.begin(), out.end());
  return out == "0" ? std::string() : out;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

std::optional<double> ParseFrequency(std::string_view text, Unit bare) {
  auto split = SplitUnit(text, bare);
  if (!split) return std::nullopt;
  // kHz as typed go to the screens' own reader untouched.
  if (split->unit == Unit::kKhz) return kit::ParseReal(split->number);
  auto d = KhzDecimal(text, bare);
  return ToKhz(*d);
}

std::optional<double> ParseShiftedFrequency(std::string_view base, std::string_view offset,
                                            int sign, Unit bare) {
  auto a = KhzDecimal(base, bare);
  auto b = KhzDecimal(offset, bare);
  if (!a || !b) return std::nullopt;
  if (sign < 0) b->negative = !b->negative;
  if (a->digits.empty()) return ToKhz(*b);
  if (b->digits.empty()) return ToKhz(*a);
  // Exponents this far apart leave one of the two below the last bit of
  // the other; binary addition is then exact enough and saves the digits.
  if (std::abs(a->exponent - b->exponent) > 400) {
    auto x = ToKhz(*a), y = ToKhz(*b);
    if (!x || !y) return std::nullopt;
    return *x + *y;
  }
  long exponent = std::min(a->exponent, b->exponent);
  a->digits.append(static_cast<size_t>(a->exponent - exponent), '0');
  b->digits.append(static_cast<size_t>(b->exponent - exponent), '0');
  Decimal sum;
  sum.exponent = exponent;
  if (a->negative == b->negative) {
    sum.negative = a->negative;
    sum.digits = AddDigits(a->digits, b->digits);
  } else if (CompareDigits(a->digits, b->digits) >= 0) {
    sum.negative = a->negative;
    sum.digits = SubtractDigits(a->digits, b->digits);
  } else {
    sum.negative = b->negative;
    sum.digits = SubtractDigits(b->digits, a->digits);
  }
  return ToKhz(sum);
}

std::optional<Channel> ParseChannel(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    auto f = ParseFrequency(text);
    if (!f) return std::nullopt;
    return Channel{*f, *f, false};
  }
  auto rx = ParseFrequency(text.substr(0, slash));
  auto tx = ParseFrequency(text.substr(slash + 1));
  if (!rx || !tx) return std::nullopt;
  return Channel{*rx, *tx, true};
}

}  // namespace zolan
