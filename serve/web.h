// The server's requests and messages as plain values: which resource a
// request names, whether it carries the run's access token, and the JSON
// texts the page receives. No sockets here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sound/events.h"

namespace zolan::serve {

struct Request {
  enum Kind {
    kForbidden,  // neither the token nor this server's pass: 403 and how to get in
    kSetCookie,  // the page with the token in the address: 303 to the page, a pass in a cookie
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
  // The browser named by a valid pass in the cookie (empty: none came);
  // renew: the pass is past half its life, and a new one goes with the page.
  std::string browser;
  bool renew = false;
};

// What opens this server. The token is what the server prints; a browser
// that showed it once gets a pass instead, in a cookie of this server's
// own name: a pass is not the token, names its browser, ends after
// kPassLifetime, and is good only for the server it was made for (its
// port and scheme), so neither a second server of the machine nor a
// cookie left from one can stand in for it. Changing the token voids
// every pass.
struct Access {
  std::string token;
  std::string cookie_name;  // PassCookieName(port, tls)
  std::string bound_to;     // PassBinding(port, tls)
};
inline constexpr int64_t kPassLifetime = 90LL * 24 * 3600;  // seconds

// "zolan_8318", and under TLS "__Host-zolan_8318" (sent only over HTTPS,
// never set by another port's page for a subdomain or a path).
std::string PassCookieName(unsigned short port, bool tls);
std::string PassBinding(unsigned short port, bool tls);
// A pass for `browser` (hexadecimal digits) that ends at `expires` (Unix
// seconds), and the browser it names when `pass` is valid at `now`.
std::string MakePass(const Access& access, std::string_view browser, int64_t expires);
std::optional<std::string> PassBrowser(const Access& access, std::string_view pass, int64_t now,
                                       int64_t* expires = nullptr);
// The Set-Cookie value that hands a pass to the browser.
std::string PassCookie(const Access& access, std::string_view pass, bool secure);

// `target` is the request line's target ("/files/ab12/DATOS?token=...");
// `cookies` the Cookie header. The token counts from the address, the pass
// from the cookie; both are compared in constant time; only GET and HEAD
// are served.
Request ClassifyRequest(std::string_view method, std::string_view target, const Access& access,
                        std::string_view cookies, int64_t now);

// The value of a query parameter, decoded; nullopt when absent or malformed.
std::optional<std::string> QueryValue(std::string_view target, std::string_view name);
// The value of a cookie in a Cookie header ("a=1; b=2"); nullopt when absent.
std::optional<std::string_view> CookieValue(std::string_view cookies, std::string_view name);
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

// The client a request comes from when it comes through proxies: the
// nearest address, in Forwarded (or, without it, X-Forwarded-For), that is
// not one of `trusted`, walking back from `peer` (itself trusted); the
// peer when the headers say nothing usable. Addresses as AddressText.
std::string ForwardedClient(std::string_view forwarded, std::string_view x_forwarded_for,
                            const std::string& peer, const std::vector<std::string>& trusted);

// An address as given by a proxy ("192.0.2.1", "[2001:db8::1]:4711",
// "\"[::1]\""), as text without brackets or port; empty when it is not one.
std::string ProxyAddress(std::string_view text);

// The parts of an http:// or https:// URL with no user, query or fragment:
// "https://radio.example.org:8443/zolan/" gives "https", the authority
// "radio.example.org:8443" and the path "/zolan/". False when malformed.
bool SplitUrl(std::string_view url, std::string& scheme, std::string& authority, std::string& path);

// The 403 page: what is missing and how to get in. `token_file`: where the
// service keeps the token (empty: it is new on every start).
std::string ForbiddenPage(std::string_view token_file);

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
// Files of this browser's earlier sessions: [{"session":ID,"files":[...]}].
std::string EarlierMessage(
    const std::vector<std::pair<std::string, std::vector<SessionFile>>>& sessions);
std::string ToneMessage(const std::vector<kit::sound::ToneEvent>& events);
// server_stopped: the server is going away, not just this run.
std::string EndMessage(std::string_view reason, bool server_stopped = false);
std::string IdleMessage(long long seconds);
std::string RefusedMessage(std::string_view reason);
std::string NoticeMessage(std::string_view text);

// Content-Disposition for a download: the name as given (UTF-8) and a
// plain-ASCII stand-in for old clients.
std::string AttachmentHeader(std::string_view name);

}  // namespace zolan::serve
