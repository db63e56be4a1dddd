// Diode and matrix columns as the screens show them: the entry of the top
// bit first, "1" where the part goes (the bit is 0), "0" where it does not.
#pragma once

#include <array>
#include <cstddef>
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

}  // namespace zolan
