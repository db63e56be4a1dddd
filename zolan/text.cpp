#include "zolan/text.h"

#include <algorithm>
#include <charconv>

namespace zolan {
namespace {

char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string Upper(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), UpperLetter);
  return s;
}

std::string Lower(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), LowerLetter);
  return s;
}

std::string Capitalized(std::string_view text) {
  std::string s(text);
  if (!s.empty()) s[0] = UpperLetter(s[0]);
  return s;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerLetter(x) == LowerLetter(y);
         });
}

// std::to_chars as printf's "%.10g" and "%.*f" would write, without the
// locale printf reads.
std::string NumberText(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string();
}

std::string FixedText(double v, int decimals) {
  char buf[352];  // the widest double in fixed notation, with its decimals
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string();
}

std::string HexText(unsigned long v, int digits) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string text = "0x";
  text.append(std::max(0, digits - static_cast<int>(r.ptr - buf)), '0');
  for (const char* c = buf; c != r.ptr; ++c) text.push_back(UpperLetter(*c));
  return text;
}

}  // namespace zolan
