#include "zolan/escape.h"

#include <cstdint>

namespace zolan {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[i], 0 when it is not one.
size_t SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b = byte(i);
  if (b < 0x80) return 1;
  // 80 to BF only continue a character, C0 and C1 would be overlong, and F5 upwards would pass
  // U+10FFFF: none of them can start one.
  size_t n = b >= 0xC2 && b <= 0xDF   ? 2
             : b >= 0xE0 && b <= 0xEF ? 3
             : b >= 0xF0 && b <= 0xF4 ? 4
                                      : 0;
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  uint8_t b1 = byte(i + 1);
  if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
  if (b == 0xED && b1 > 0x9F) return 0;  // surrogate
  if (b == 0xF0 && b1 < 0x90) return 0;  // overlong
  if (b == 0xF4 && b1 > 0x8F) return 0;  // beyond U+10FFFF
  return n;
}

// Calls ascii(c) for every ASCII byte and copies the other characters, a
// replacement for each byte that starts no character.
template <typename AsciiFn>
void ForEachCharacter(Out& out, std::string_view text, AsciiFn ascii) {
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    if (n == 1) {
      ascii(text[i]);
    } else if (n == 0) {
      out << kReplacement;
      // Only the one byte is skipped, so what follows is examined afresh: E2 82 41 gives two
      // replacements and then A.
      n = 1;
    } else {
      out << text.substr(i, n);
    }
    i += n;
  }
}

// True when every byte is printable ASCII other than `quote` and `escape`:
// such text is written as it is.
bool PlainAscii(std::string_view text, char quote = 0x7F, char escape = 0x7F) {
  // The default quote and escape, 0x7F, are refused anyway, so they exclude nothing more.
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b >= 0x7F || c == quote || c == escape) return false;
  }
  return true;
}

}  // namespace

void AppendJsonString(Out& out, std::string_view text) {
  out << '"';
  if (PlainAscii(text, '"', '\\')) {
    out << text << '"';
    return;
  }
  ForEachCharacter(out, text, [&](char c) {
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        if (static_cast<uint8_t>(c) < 0x20) {
          const char* hex = "0123456789abcdef";
          out << "\\u00" << hex[(c >> 4) & 0xF] << hex[c & 0xF];
        } else {
          out << c;
        }
    }
  });
  out << '"';
}

void AppendXmlText(Out& out, std::string_view text) {
  ForEachCharacter(out, text, [&](char c) {
    switch (c) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      default:
        if (static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out << kReplacement;
        } else {
          out << c;
        }
    }
  });
}

namespace {

// A cell a spreadsheet would take for a formula (or, after a tab or CR, one
// it may trim into a formula): = + - @ first.
bool WouldRun(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

}  // namespace

void AppendCsvField(Out& out, std::string_view text) {
  const bool runs = WouldRun(text);
  const bool quote = runs || text.find_first_of(",;\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    if (PlainAscii(text)) {
      out << text;
      return;
    }
    ForEachCharacter(out, text, [&](char c) { out << c; });
    return;
  }
  out << '"';
  // The guidance against CSV injection: behind an apostrophe the cell is
  // text to every spreadsheet, which then never runs it.
  if (runs) out << '\'';
  ForEachCharacter(out, text, [&](char c) {
    if (c == '"') out << '"';
    out << c;
  });
  out << '"';
}

int AppendPlainText(Out& out, std::string_view text) {
  if (PlainAscii(text)) {
    out << text;
    return static_cast<int>(text.size());
  }
  ForEachCharacter(out, text, [&](char c) { out << (static_cast<uint8_t>(c) < 0x20 ? ' ' : c); });
  return DisplayWidth(text);
}

int DisplayWidth(std::string_view text) {
  int n = 0;
  // Continuation bytes are not counted: ñ is two bytes, C3 B1, and adds one.
  for (char c : text)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace zolan
