// The matrix rows as the Q-415 screens show them, for every Q-415 test.
#pragma once

#include <string>

namespace q415 {

// Bits 9..0 of n and 5..0 of a as the matrix shows them: "1" where the bit is
// 0, digits two columns apart, four blanks between the N and the A group.
inline std::string Row(int n, int a) {
  std::string out;
  for (int i = 9; i >= 0; --i) out += std::string((n >> i & 1) ? "0" : "1") + (i ? " " : "");
  out += "    ";
  for (int i = 5; i >= 0; --i) out += std::string((a >> i & 1) ? "0" : "1") + (i ? " " : "");
  return out;
}

}  // namespace q415
