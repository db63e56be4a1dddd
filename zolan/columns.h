// Diode and matrix columns as the screens show them: the entry of the top
// bit first, "1" where the part goes (the bit is 0), "0" where it does not.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zolan {

// Room for the longest column (16 bits).
struct ColumnText {
  char chars[16];
  size_t size = 0;
  std::string_view view() const { return {chars, size}; }
};

template <size_t N>
ColumnText ShowColumn(const std::array<int, N>& column, int top_bit) {
  ColumnText t;
  for (int i = top_bit; i >= 0; --i) t.chars[t.size++] = column[i] ? '1' : '0';
  return t;
}

// A column as ShowColumn writes it, back to its number: exactly `bits`
// characters 0 and 1, the top bit first, "1" where the bit is 0; nullopt
// for anything else. What zolan prints is what its inverses read.
inline std::optional<int> ReadColumn(std::string_view text, int bits) {
  if (static_cast<int>(text.size()) != bits) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') return std::nullopt;
    n = n * 2 + (c == '0' ? 1 : 0);
  }
  return n;
}

}  // namespace zolan
