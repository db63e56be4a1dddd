// The number reader of line input: the fuzz input is typed as keys, one byte
// a key, into a program that reads reals and integers until the keys run out
// or a word is no number (run-time error 106). Beside not crashing: each
// line's first word is a number exactly when the C library reads the whole
// word as one of the syntax's numbers, to the same value.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/core/numbers.h"
#include "kit/dos/console.h"
#include "kit/fuzz/check.h"
#include "kit/testing/headless.h"

namespace {

// Only signs, digits, one '.' and one exponent, in the syntax's order.
bool PlainSyntax(std::string_view w) {
  size_t i = 0;
  auto digits = [&] {
    size_t start = i;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
    return i > start;
  };
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < w.size() && w[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == w.size();
}

void CheckWord(std::string_view word) {
  const std::string w(word);
  auto real = kit::ParseReal(word);
  char* end = nullptr;
  double expected = std::strtod(w.c_str(), &end);
  bool whole = !w.empty() && end == w.c_str() + w.size();
  FUZZ_CHECK(real.has_value() == (PlainSyntax(word) && whole && std::isfinite(expected)));
  if (real) FUZZ_CHECK(*real == expected);

  auto integer = kit::ParseInt(word);
  bool digits_only = !w.empty() && w.find_first_not_of("0123456789", w[0] == '+' || w[0] == '-') ==
                                       std::string::npos;
  errno = 0;
  long n = std::strtol(w.c_str(), &end, 10);
  bool fits = digits_only && w.size() > (w[0] == '+' || w[0] == '-') && errno == 0 &&
              end == w.c_str() + w.size() && n >= -32768 && n <= 32767;
  FUZZ_CHECK(integer.has_value() == fits);
  if (integer) FUZZ_CHECK(*integer == n);
}

void ReadNumbers() {
  // Lines as the calculators read them, alternating reals and integers.
  for (bool real = true;; real = !real) {
    if (real) {
      double v = kit::ReadReal();
      FUZZ_CHECK(std::isfinite(v));
    } else {
      (void)kit::ReadInt();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The syntax alone, on every blank-separated word of the input.
  for (std::string_view rest = bytes; !rest.empty();) {
    std::string_view word = kit::FirstWord(rest);
    if (word.empty()) break;
    CheckWord(word);
    rest.remove_prefix(static_cast<size_t>(word.data() - rest.data()) + word.size());
  }
  // The whole reader, keys and line editing included.
  kit::testing::HeadlessConsole con;
  for (uint8_t b : bytes) con.Key(b);
  try {
    int code = con.Run("numbers", ReadNumbers);
    FUZZ_CHECK(code == 106 || code == 255);  // no number, or a Ctrl-Break typed
  } catch (const kit::testing::ScriptExhausted&) {
  }
  return 0;
}
