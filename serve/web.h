// The server's requests and messages as plain values: which resource a
// request names, whether it carries the run's access token, and the JSON
// texts the page receives. No sockets here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sound/events.h"

namespace zolan::serve {

struct Request {
  enum Kind {
    kForbidden,  // no token, or the wrong one: 403 and nothing else
    kSetCookie,  // the page with the token in the address: 303 to "/", the token in a cookie
    kPage,       // the page itself
    kAsset,      // a file of the page (script, style sheet)
    kSocket,     // the console of a new session
    kDownload,   // a file of a session
    kNotFound,
    kBadMethod,
  } kind = kNotFound;
  std::string asset;    // kAsset: its name, "xterm.js"
  std::string session;  // kDownload
  std::string file;     // kDownload: the name, decoded
};

// The name of the cookie that carries the token after the first visit.
inline constexpr std::string_view kTokenCookie = "zolan_token";

// `target` is the request line's target ("/files/ab12/DATOS?token=...");
// `cookies` the Cookie header. The token counts from the address or from
// the cookie; it is compared in constant time; only GET and HEAD are served.
Request ClassifyRequest(std::string_view method, std::string_view target, std::string_view token,
                        std::string_view cookies = {});

// The value of a query parameter, decoded; nullopt when absent or malformed.
std::optional<std::string> QueryValue(std::string_view target, std::string_view name);
// The value of a cookie in a Cookie header ("a=1; b=2"); nullopt when absent.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name);
// The Set-Cookie value that hands the token to the browser.
std::string TokenCookie(std::string_view token, bool secure);
// Decodes %XX escapes; nullopt for a broken escape or a NUL.
std::optional<std::string> PercentDecode(std::string_view text);
std::string PercentEncode(std::string_view text);
bool SameToken(std::string_view a, std::string_view b);
bool IsUtf8(std::string_view text);
// A name a session file may have: one plain name, no directory part.
bool IsPlainFileName(std::string_view name);

// Whether a request's Host header names this server: the address the
// connection came in on (`local`, as text, IPv6 without brackets), one of
// `names`, or, on a loopback address, localhost; with the port listened
// on, which may be left out when it is the scheme's own (80, or 443 under
// TLS). A page reached by another name (DNS rebinding) is refused.
bool HostMatches(std::string_view host, std::string_view local, bool local_is_loopback,
                 unsigned short port, bool tls, const std::vector<std::string>& names);

// What the page sends as text: the first message opens the console.
struct PageMessage {
  enum Type { kOther, kOpen, kRestart, kAlive } type = kOther;
  std::string shell_key;  // kOpen
};
// Reads one text message (a flat JSON object of strings, numbers, true,
// false and null); nullopt when it is not one, or has no "type".
std::optional<PageMessage> ParsePageMessage(std::string_view text);

// The JSON texts sent to the page.
struct SessionFile {
  std::string name;
  unsigned long long size = 0;
  bool operator==(const SessionFile&) const = default;
};
std::string JsonString(std::string_view utf8);
std::string HelloMessage(std::string_view session, bool shell, long long idle_seconds);
std::string FilesMessage(const std::vector<SessionFile>& files);
std::string ToneMessage(const std::vector<kit::sound::ToneEvent>& events);
std::string EndMessage(std::string_view reason);
std::string IdleMessage(long long seconds);
std::string RefusedMessage(std::string_view reason);
std::string NoticeMessage(std::string_view text);

// Content-Disposition for a download: the name as given (UTF-8) and a
// plain-ASCII stand-in for old clients.
std::string AttachmentHeader(std::string_view name);

}  // namespace zolan::serve
