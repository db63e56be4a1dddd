#include "zolan/serve/web.h"

#include <algorithm>
#include <cstdint>

namespace zolan::serve {
namespace {

// Gives -1 for anything else, so callers must test the sign before using the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view PathPart(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace

// Turns each %XX into its byte: "%63" is 6 * 16 + 3 = 99, the letter c. A cut or malformed escape
// refuses the whole text, and '+' stays a plus sign.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must be there: in "abc%" the sign is at 3 and 3 + 2 is beyond the size of 4.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%00" is refused as well as a raw zero byte.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

// Works byte by byte, so a letter of two UTF-8 bytes gives two escapes: Ñ becomes "%C3%91". The
// bytes are read as unsigned because they index kHex through a shift.
std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// The first pair with this name decides, even when its value does not decode. The name is compared
// as written, without decoding, and a name without '=' has an empty value.
std::optional<std::string> QueryValue(std::string_view target, std::string_view name) {
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Moves on before the pair is examined, so the continue below cannot repeat the same pair.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) != name) continue;
    return PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
  }
  return std::nullopt;
}

bool SameToken(std::string_view a, std::string_view b) {
  // Every byte is looked at whatever the first difference: the time taken
  // tells nothing of how much of a guess was right.
  const size_t n = std::max(a.size(), b.size());
  // Unequal lengths count as a difference from the start. Otherwise the zeros that pad the shorter
  // text could match real zero bytes in the longer one.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    diff |= x ^ y;
  }
  // b is the expected token, so the order of the arguments matters: if b is empty, nothing
  // matches.
  return diff == 0 && !b.empty();
}

// Reads one character at a time: n is the number of bytes that must follow the first, and cp
// gathers the code point.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Refuses a character cut off by the end of the text, and keeps the loop below within bounds.
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a code point written with more bytes than it needs, one above the Unicode range, and
    // surrogates. The bytes C0 AF, for example, would give 0x2F, which is below the 0x80 that two
    // bytes must reach.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Expects a name that is already decoded: "..%2Fx" arrives as "../x" and fails on the slash. The
// limit of 255 counts bytes, not characters.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return IsUtf8(name);
}

Request ClassifyRequest(std::string_view method, std::string_view target, std::string_view token) {
  Request r;
  const auto given = QueryValue(target, "token");
  if (!given || !SameToken(*given, token)) {
    r.kind = Request::kForbidden;
    return r;
  }
  if (method != "GET" && method != "HEAD") {
    r.kind = Request::kBadMethod;
    return r;
  }
  const std::string_view path = PathPart(target);
  if (path == "/") {
    r.kind = Request::kPage;
  } else if (path == "/ws") {
    r.kind = Request::kSocket;
  } else if (path == "/xterm.js" || path == "/xterm.css" || path == "/app.js" ||
             path == "/app.css") {
    r.kind = Request::kAsset;
    r.asset = std::string(path.substr(1));
  } else if (path.substr(0, 7) == "/files/") {
    const std::string_view rest = path.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return r;
    auto name = PercentDecode(rest.substr(slash + 1));
    if (!name || !IsPlainFileName(*name)) return r;
    r.kind = Request::kDownload;
    r.session = std::string(rest.substr(0, slash));
    r.file = std::move(*name);
  }
  return r;
}

std::string JsonString(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Unsigned matters here: as negative values, the bytes of a UTF-8 letter would fall below 0x20
  // and be escaped as control characters.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string HelloMessage(std::string_view session) {
  return "{\"type\":\"hello\",\"session\":" + JsonString(session) + "}";
}

// One file "A" of 3 bytes gives {"type":"files","files":[{"name":"A","size":3}]}, and no files
// give an empty list.
std::string FilesMessage(const std::vector<SessionFile>& files) {
  std::string out = "{\"type\":\"files\",\"files\":[";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i) out.push_back(',');
    out += "{\"name\":" + JsonString(files[i].name) + ",\"size\":" + std::to_string(files[i].size) +
           "}";
  }
  return out + "]}";
}

// Each event becomes a pair of a letter and its value, in the order given, such as ["s",440]. Any
// kind other than kSound and kNoSound is sent as "p".
std::string ToneMessage(const std::vector<kit::sound::ToneEvent>& events) {
  using kit::sound::ToneEvent;
  std::string out = "{\"type\":\"tone\",\"events\":[";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i) out.push_back(',');
    const char* kind = events[i].kind == ToneEvent::kSound     ? "s"
                       : events[i].kind == ToneEvent::kNoSound ? "n"
                                                               : "p";
    out += "[\"" + std::string(kind) + "\"," + std::to_string(events[i].value) + "]";
  }
  return out + "]}";
}

std::string EndMessage(std::string_view reason) {
  return "{\"type\":\"end\",\"reason\":" + JsonString(reason) + "}";
}

// Gives the name twice: a plain ASCII form for clients that read only filename, and the exact one,
// percent-encoded, in filename*. Each byte that does not fit becomes '_', so "A BÑ" turns into "A
// B__" and "A%20B%C3%91". Quotes, backslashes and line breaks are replaced too, as they could end
// the quoted text or the header.
std::string AttachmentHeader(std::string_view name) {
  std::string ascii;
  for (unsigned char c : name)
    ascii.push_back(c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + PercentEncode(name);
}

}  // namespace zolan::serve
