/*
 * Turns the raw text of web requests into decisions and builds the text sent back, with no I/O and
 * no state kept between calls: the clock, the token and the headers come in as arguments.
 * ClassifyRequest is the centre of the request side: it takes the token from the query or a sealed
 * pass from the cookies, and only then looks at method and path. MakePass and PassBrowser are two
 * ends of one format joined by Seal, so a change to one must be matched in the other. JSON runs
 * both ways: ParsePageMessage reads the page's messages through JsonReader, and the message
 * builders quote their text with JsonString.
 */
#include "serve/web.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace zolan::serve {
namespace {

// Gives 0 to 15, or -1 for any other character; callers test for a negative result before they use
// the digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// With no '?', find gives npos and substr keeps the whole target.
std::string_view PathPart(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace

// Decodes each escape once, so "%2541" gives "%41" and not "A". A '+' stays a '+'. The bytes that
// come out need not be UTF-8; a caller that cares must check.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" has i = 0 and size 2, so 0 + 2 >= 2 refuses it,
      // while "%41" has size 3 and goes on to give 0x41, 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so a raw zero byte and "%00" are refused alike.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

// Leaves only the unreserved URL characters as they are and escapes the rest byte by byte, so a
// two-byte UTF-8 letter such as C3 B1 becomes "%C3%B1".
std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte above 0x7F shifts down to an index from 0 to 15; a signed char could
  // give a negative one.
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

// The first parameter of that name decides, even if a later one repeats it. Names are compared as
// written, without decoding. A name without '=' counts as present with an empty value, while a
// broken escape in the value gives nullopt, the same as a missing name.
std::optional<std::string> QueryValue(std::string_view target, std::string_view name) {
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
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
  // Unequal lengths set a bit at once that later ORs cannot clear. Without it "ab" and "ab" plus a
  // zero byte would match, since the shorter text is padded with zeros below.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
    const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
    diff |= x ^ y;
  }
  // An empty expected value matches nothing, so an unset token does not let an empty guess
  // through.
  return diff == 0 && !b.empty();
}

// Reads each lead byte for the count n of continuation bytes and gathers the code point in cp. For
// E2 82 AC, n is 2 and cp goes 0x2, 0x82, 0x20AC. Empty text is valid.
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
    // The last continuation byte is at i + n and must exist before the loop below reads it.
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // The least code point that needs n continuation bytes, so overlong forms are refused: C0 80
    // gives n = 1 and cp = 0, below 0x80. Surrogates and values past 0x10FFFF are not characters
    // either.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// Accepts a single path component: no separator, no control characters, not "." or "..". The limit
// of 255 counts bytes, not letters. It must be given the decoded name, since "%2F" would pass here
// as three ordinary characters.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return IsUtf8(name);
}

// The first cookie of that name wins, and a piece without '=' is skipped. The result is a view
// into the caller's header text and is good only as long as that text lives; the value is not
// decoded or unquoted.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const size_t semi = cookies.find(';');
    std::string_view pair = cookies.substr(0, semi);
    cookies = semi == std::string_view::npos ? std::string_view() : cookies.substr(semi + 1);
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != name) continue;
    return pair.substr(eq + 1);
  }
  return std::nullopt;
}

// Browsers do not keep cookies apart by port, so the port goes into the name to stop two servers
// on one host from overwriting each other's. They accept the "__Host-" prefix only on a Secure
// cookie with Path=/ and no Domain, so PassCookie must be called with secure set when tls was set
// here.
std::string PassCookieName(unsigned short port, bool tls) {
  return std::string(tls ? "__Host-" : "") + "zolan_" + std::to_string(port);
}

// Names the scheme and port in one string, for example "https:8443".
std::string PassBinding(unsigned short port, bool tls) {
  return std::string(tls ? "https:" : "http:") + std::to_string(port);
}

namespace {

bool IsHexDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return HexDigit(c) >= 0; });
}

// The pass's seal: an HMAC-SHA256 keyed with the token over what the pass
// says and the server it is for.
std::string Seal(const Access& access, std::string_view browser, int64_t expires) {
  // The newlines keep the fields apart, so that digits cannot move from one field to the next and
  // leave the sealed text the same. Any change to this text makes the passes already given out
  // invalid.
  const std::string text = "zolan-pass\n" + access.bound_to + "\n" + std::string(browser) + "\n" +
                           std::to_string(expires);
  unsigned char md[EVP_MAX_MD_SIZE];
  size_t n = 0;
  // An empty string reports failure; PassBrowser tests for it before it compares seals.
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, access.token.data(),
                 access.token.size(), reinterpret_cast<const unsigned char*>(text.data()),
                 text.size(), md, sizeof md, &n))
    return {};
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kHex[md[i] >> 4]);
    out.push_back(kHex[md[i] & 15]);
  }
  return out;
}

}  // namespace

// The format is browser, expiry and seal joined by dots. PassBrowser accepts only hex digits, 64
// at most, as the browser, so another kind of id would make a pass that is never accepted.
std::string MakePass(const Access& access, std::string_view browser, int64_t expires) {
  return std::string(browser) + "." + std::to_string(expires) + "." +
         Seal(access, browser, expires);
}

// Splits the pass at its first two dots, works the seal out again from the parts and the token,
// and accepts only an exact match that is still in date. In "ab.5000.SEAL" the dots are at 2 and
// 7, so the browser is "ab" and the expiry 5000. On failure *expires is left untouched; it may be
// null.
std::optional<std::string> PassBrowser(const Access& access, std::string_view pass, int64_t now,
                                       int64_t* expires) {
  // Without a token the seal would be keyed with nothing, so no pass is valid then. The size limit
  // comes before any parsing or hashing.
  if (access.token.empty() || pass.size() > 256) return std::nullopt;
  const size_t dot1 = pass.find('.');
  // A missing first dot is carried on as npos, so the one test below covers both. Searching from
  // npos + 1 would wrap round to the start.
  const size_t dot2 = dot1 == std::string_view::npos ? dot1 : pass.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return std::nullopt;
  const std::string_view browser = pass.substr(0, dot1);
  const std::string_view ends = pass.substr(dot1 + 1, dot2 - dot1 - 1);
  int64_t when = 0;
  const auto [end, ec] = std::from_chars(ends.data(), ends.data() + ends.size(), when);
  // from_chars stops at the first character that is no digit, so end must reach the end of the
  // field: "50x" parses as 50 but is refused here.
  if (!IsHexDigits(browser) || browser.size() > 64 || ec != std::errc() ||
      end != ends.data() + ends.size())
    return std::nullopt;
  const std::string seal = Seal(access, browser, when);
  // A pass ends at the very second it names: when == now is already too late. One that runs more
  // than a lifetime and an hour ahead is refused even with a good seal.
  if (seal.empty() || !SameToken(pass.substr(dot2 + 1), seal) || when <= now ||
      when > now + kPassLifetime + 3600)
    return std::nullopt;
  if (expires) *expires = when;
  return std::string(browser);
}

// Max-Age is the full lifetime counted from when the browser gets the cookie, while the pass
// carries its own sealed expiry, and PassBrowser goes by that one.
std::string PassCookie(const Access& access, std::string_view pass, bool secure) {
  return access.cookie_name + "=" + std::string(pass) +
         "; Max-Age=" + std::to_string(kPassLifetime) + "; HttpOnly; SameSite=Strict; Path=/" +
         (secure ? "; Secure" : "");
}

namespace {

// A name of one of the page's files: letters, digits, '-', '_' and one dot
// or more, never first.
bool IsAssetName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.'))
      return false;
  return name.find('.') != std::string_view::npos;
}

}  // namespace

// Checks access first, then method, then path, so a caller without access gets kForbidden whatever
// the path. A path that fits nothing leaves kind at its default, with browser and renew still
// filled in.
Request ClassifyRequest(std::string_view method, std::string_view target, const Access& access,
                        std::string_view cookies, int64_t now) {
  Request r;
  // The cookie is read even when the address carries a good token, so r.browser can be set in both
  // cases and a browser already known keeps its id.
  const auto given = QueryValue(target, "token");
  const bool in_address = given && SameToken(*given, access.token);
  if (const auto pass = CookieValue(cookies, access.cookie_name)) {
    int64_t expires = 0;
    if (auto browser = PassBrowser(access, *pass, now, &expires)) {
      r.browser = std::move(*browser);
      // Due for renewal once less than half the lifetime is left: with a lifetime of 100, a pass
      // with 49 to go is renewed and one with 50 is not.
      r.renew = expires - now < kPassLifetime / 2;
    }
  }
  if (!in_address && r.browser.empty()) {
    r.kind = Request::kForbidden;
    return r;
  }
  if (method != "GET" && method != "HEAD") {
    r.kind = Request::kBadMethod;
    return r;
  }
  const std::string_view path = PathPart(target);
  if (path == "/") {
    // The token leaves the address bar (and the history) for a cookie.
    r.kind = in_address ? Request::kSetCookie : Request::kPage;
  } else if (path == "/plan") {
    // The plan workbench; reached with the token in the address too.
    r.kind = in_address ? Request::kSetCookie : Request::kAsset;
    r.asset = "plan.html";
  } else if (path == "/ws") {
    r.kind = Request::kSocket;
  } else if (path.substr(0, 7) == "/files/") {
    // For "/files/s1/a%20b.txt" the session is "s1" and the file "a b.txt". The split comes before
    // the decoding, so an escaped slash cannot move the border between them; it ends up in the
    // name, which is then refused.
    const std::string_view rest = path.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return r;
    auto name = PercentDecode(rest.substr(slash + 1));
    if (!name || !IsPlainFileName(*name)) return r;
    r.kind = Request::kDownload;
    r.session = std::string(rest.substr(0, slash));
    r.file = std::move(*name);
  } else if (path.size() > 1 && IsAssetName(path.substr(1))) {
    r.kind = Request::kAsset;
    r.asset = std::string(path.substr(1));
  }
  return r;
}

namespace {

// Changes only A to Z, whatever the locale; bytes of UTF-8 letters pass unchanged.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Splits the Host header into name and port, then needs both to fit this server. "[::1]:8080"
// gives the name "::1" and the port text "8080"; the brackets are what tells the colons of an IPv6
// address from the one before the port.
bool HostMatches(std::string_view host, std::string_view local, bool local_is_loopback,
                 unsigned short port, bool tls, const std::vector<std::string>& names) {
  std::string_view name = host, port_text;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(1, close - 1);
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port_text = rest.substr(1);
    // A colon with no port after it is refused here, as it is for plain names below; otherwise it
    // would pass as if no port were given.
    if (rest.size() == 1) return false;
  } else if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port_text = host.substr(colon + 1);
    if (port_text.empty()) return false;
  }
  // Browsers leave out the port when it is the scheme's default, so a missing one stands for 443
  // or 80. A given one is compared as text, so "0443" does not match 443.
  if (port_text.empty()) {
    if (port != (tls ? 443 : 80)) return false;
  } else if (port_text != std::to_string(port)) {
    return false;
  }
  std::string n = LowerAscii(name);
  // "localhost." with the root dot is the same name as "localhost". Only one dot is dropped, and a
  // name left empty is refused.
  if (!n.empty() && n.back() == '.') n.pop_back();
  if (n.empty()) return false;
  if (n == LowerAscii(local)) return true;
  if (local_is_loopback && (n == "localhost" || n == "127.0.0.1" || n == "::1")) return true;
  for (const std::string& allowed : names)
    if (n == LowerAscii(allowed)) return true;
  return false;
}

// Brings one address from a proxy header to a single form that can be compared as text: no quotes,
// brackets or port, and in lower case. An empty result means it could not be read, as with
// "unknown".
std::string ProxyAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  std::string_view address = text;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    address = text.substr(1, close - 1);
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    address = text.substr(0, text.find(':'));  // an IPv4 address and its port
  }
  if (address.empty() || address.size() > 45) return {};
  const bool v6 = address.find(':') != std::string_view::npos;
  for (char c : address)
    if (!(HexDigit(c) >= 0 || c == '.' || (v6 && c == ':'))) return {};
  std::string out = LowerAscii(address);
  if (out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos) out.erase(0, 7);
  return out;
}

namespace {

// The "for=" of every element of a Forwarded header, in order.
std::vector<std::string> ForwardedFor(std::string_view header) {
  std::vector<std::string> out;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view element = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    std::string found;
    while (!element.empty()) {
      const size_t semi = element.find(';');
      std::string_view pair = element.substr(0, semi);
      element = semi == std::string_view::npos ? std::string_view() : element.substr(semi + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      // Parameter names ignore case, so "For=" counts too. The other parameters, such as "proto=",
      // are passed over.
      if (LowerAscii(pair.substr(0, 4)) == "for=") found = ProxyAddress(pair.substr(4));
    }
    out.push_back(found);  // empty: "unknown" or missing, which ends the walk
  }
  return out;
}

// The same for X-Forwarded-For, whose elements are bare addresses. An unreadable one keeps its
// place as an empty string, so the walk stops there and does not skip over it.
std::vector<std::string> ForwardedList(std::string_view header) {
  std::vector<std::string> out;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    out.push_back(ProxyAddress(header.substr(0, comma)));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
  }
  return out;
}

}  // namespace

// Walks the hops from the nearest to the farthest, since each proxy adds its entry at the right,
// and goes on only while the address reached so far is trusted. With the peer and B trusted, "A,
// B" gives A; if B is not trusted it gives B, because what stands to its left is only B's word.
std::string ForwardedClient(std::string_view forwarded, std::string_view x_forwarded_for,
                            const std::string& peer, const std::vector<std::string>& trusted) {
  // Forwarded wins whenever it is not empty; the two headers are never mixed.
  const std::vector<std::string> hops =
      !forwarded.empty() ? ForwardedFor(forwarded) : ForwardedList(x_forwarded_for);
  std::string client = peer;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    // Tested before each step, so headers from an untrusted peer change nothing. The match is on
    // exact text, so the trusted list must use the form ProxyAddress gives.
    if (std::find(trusted.begin(), trusted.end(), client) == trusted.end()) break;
    if (it->empty()) break;  // a hop that cannot be read: the last one trusted speaks
    client = *it;
  }
  return client;
}

bool SplitUrl(std::string_view url, std::string& scheme, std::string& authority,
              std::string& path) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  scheme = LowerAscii(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(colon + 3);
  const size_t slash = rest.find('/');
  authority = LowerAscii(rest.substr(0, slash));
  path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (authority.empty() || authority.find_first_of("@ \t") != std::string::npos ||
      path.find_first_of("?# \t") != std::string::npos)
    return false;
  return true;
}

namespace {

// Fits element text and attributes in double quotes; a single quote passes unchanged.
std::string HtmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// The file name is the only outside text in the page and goes through HtmlText. The 90 days below
// are written into the text and do not follow kPassLifetime.
std::string ForbiddenPage(std::string_view token_file) {
  const std::string where =
      token_file.empty()
          ? "El servidor hace una clave nueva cada vez que empieza, y escribe la dirección "
            "con ella en su salida: tras un arranque nuevo vale solo la nueva."
          : "La clave está también en el archivo <code>" + HtmlText(token_file) +
                "</code> de la máquina del servidor; si corre como servicio, la dirección "
                "está en su registro: <code>journalctl -u zolan-serve</code>.";
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>ZOLAN: falta la clave de acceso</title>\n</head>\n<body>\n"
         "<h1>Falta la clave de acceso</h1>\n"
         "<p>Este navegador no trae la clave de este servidor, o la que trae ya no vale (el "
         "servidor empezó con otra clave, o pasaron 90 días desde la última visita).</p>\n"
         "<p>Abra la dirección que el servidor escribió al empezar, la que termina en "
         "<code>/?token=</code> y la clave: la página la cambia por una cookie de este "
         "servidor y la quita de la dirección, y desde entonces basta la dirección sin "
         "clave.</p>\n<p>" +
         where + "</p>\n</body>\n</html>\n";
}

namespace {

// A small reader of the page's messages: one flat object, no nesting.
class JsonReader {
 public:
  // Keeps a view, so the text must outlive the reader. One reader serves one Object call, as the
  // position only moves forward.
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Adds the members in the order they come, duplicates included; a value that is not a string is
  // kept as nullopt. Members read before an error stay in the vector, so it counts only when the
  // result is true. A trailing comma fails, since a key must follow.
  bool Object(std::vector<std::pair<std::string, std::optional<std::string>>>& members) {
    Blank();
    if (!Take('{')) return false;
    Blank();
    if (Take('}')) return End();
    for (;;) {
      std::string key;
      Blank();
      if (!String(key)) return false;
      Blank();
      if (!Take(':')) return false;
      Blank();
      std::optional<std::string> value;
      if (Peek() == '"') {
        value.emplace();
        if (!String(*value)) return false;
      } else if (!Scalar()) {
        return false;
      }
      members.emplace_back(std::move(key), std::move(value));
      Blank();
      if (Take('}')) return End();
      if (!Take(',')) return false;
    }
  }

 private:
  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool Take(char c) {
    // Peek gives a zero byte at the end of the text, so the position is tested as well: the end
    // must not pass for a character.
    if (Peek() != c || i_ >= s_.size()) return false;
    ++i_;
    return true;
  }
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool End() {
    Blank();
    return i_ == s_.size();
  }
  // true, false, null or a number, skipped.
  bool Scalar() {
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    // The value is dropped, so only the run of characters matters; a nested '{' or '[' gives an
    // empty run and fails.
    const size_t start = i_;
    while (i_ < s_.size() &&
           std::string_view("+-.0123456789eE").find(s_[i_]) != std::string_view::npos)
      ++i_;
    return i_ > start;
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    for (;;) {
      if (i_ >= s_.size()) return false;
      const char c = s_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          // Only what the page could put in a key: the ASCII range.
          if (i_ + 4 > s_.size()) return false;
          // Each digit shifts the value by four bits: "0041" goes 0, 0, 4, 65, which is 'A'.
          unsigned cp = 0;
          for (int k = 0; k < 4; ++k) {
            const int d = HexDigit(s_[i_++]);
            if (d < 0) return false;
            cp = cp * 16 + static_cast<unsigned>(d);
          }
          if (cp == 0 || cp > 0x7F) return false;
          out.push_back(static_cast<char>(cp));
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

// Needs a "type" that is a string; an unknown one becomes kOther and is not an error. Other keys,
// and a "shell_key" that is no string, are ignored, and of repeated keys the last one counts.
std::optional<PageMessage> ParsePageMessage(std::string_view text) {
  std::vector<std::pair<std::string, std::optional<std::string>>> members;
  if (text.size() > 4096 || !JsonReader(text).Object(members)) return std::nullopt;
  PageMessage m;
  bool typed = false;
  for (const auto& [key, value] : members) {
    if (key == "type") {
      if (!value) return std::nullopt;
      typed = true;
      m.type = *value == "open"      ? PageMessage::kOpen
               : *value == "restart" ? PageMessage::kRestart
               : *value == "alive"   ? PageMessage::kAlive
                                     : PageMessage::kOther;
    } else if (key == "shell_key" && value) {
      m.shell_key = *value;
    }
  }
  if (!typed) return std::nullopt;
  return m;
}

std::string JsonString(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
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

std::string HelloMessage(std::string_view session, bool shell, long long idle_seconds) {
  return "{\"type\":\"hello\",\"session\":" + JsonString(session) +
         ",\"shell\":" + (shell ? "true" : "false") +
         ",\"idle_seconds\":" + std::to_string(idle_seconds) + "}";
}

namespace {

// The array shared by FilesMessage and EarlierMessage; no files give "[]".
std::string FileList(const std::vector<SessionFile>& files) {
  std::string out = "[";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i) out.push_back(',');
    out += "{\"name\":" + JsonString(files[i].name) + ",\"size\":" + std::to_string(files[i].size) +
           "}";
  }
  return out + "]";
}

}  // namespace

std::string FilesMessage(const std::vector<SessionFile>& files) {
  return "{\"type\":\"files\",\"files\":" + FileList(files) + "}";
}

std::string EarlierMessage(
    const std::vector<std::pair<std::string, std::vector<SessionFile>>>& sessions) {
  std::string out = "{\"type\":\"earlier\",\"sessions\":[";
  for (size_t i = 0; i < sessions.size(); ++i) {
    if (i) out.push_back(',');
    out += "{\"session\":" + JsonString(sessions[i].first) +
           ",\"files\":" + FileList(sessions[i].second) + "}";
  }
  return out + "]}";
}

std::string ToneMessage(const std::vector<kit::sound::ToneEvent>& events) {
  using kit::sound::ToneEvent;
  std::string out = "{\"type\":\"tone\",\"events\":[";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i) out.push_back(',');
    // Each event goes out as a pair, this letter and then the value; a kind other than the first
    // two is sent as "p".
    const char* kind = events[i].kind == ToneEvent::kSound     ? "s"
                       : events[i].kind == ToneEvent::kNoSound ? "n"
                                                               : "p";
    out += "[\"" + std::string(kind) + "\"," + std::to_string(events[i].value) + "]";
  }
  return out + "]}";
}

// Both branches carry the closing brace. "server" is present only when the server has stopped, so
// the page can test for the member itself.
std::string EndMessage(std::string_view reason, bool server_stopped) {
  return "{\"type\":\"end\",\"reason\":" + JsonString(reason) +
         (server_stopped ? ",\"server\":\"stopped\"}" : "}");
}

std::string IdleMessage(long long seconds) {
  return "{\"type\":\"idle\",\"seconds\":" + std::to_string(seconds) + "}";
}

std::string RefusedMessage(std::string_view reason) {
  return "{\"type\":\"refused\",\"reason\":" + JsonString(reason) + "}";
}

std::string NoticeMessage(std::string_view text) {
  return "{\"type\":\"notice\",\"text\":" + JsonString(text) + "}";
}

// Gives the name twice: a plain ASCII form, and the exact UTF-8 one that browsers prefer when they
// know filename*. The letter C3 B1 shows as "__" in the first, one mark per byte, and "%C3%B1" in
// the second. Quotes, backslashes and line breaks become '_', so they cannot end the quoted name
// or the header line.
std::string AttachmentHeader(std::string_view name) {
  std::string ascii;
  for (unsigned char c : name)
    ascii.push_back(c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + PercentEncode(name);
}

}  // namespace zolan::serve
