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

// `target` is the request line's target ("/files/ab12/DATOS?token=..."). The
// token is compared in constant time; only GET and HEAD are served.
Request ClassifyRequest(std::string_view method, std::string_view target, std::string_view token);

// The value of a query parameter, decoded; nullopt when absent or malformed.
std::optional<std::string> QueryValue(std::string_view target, std::string_view name);
// Decodes %XX escapes; nullopt for a broken escape or a NUL.
std::optional<std::string> PercentDecode(std::string_view text);
std::string PercentEncode(std::string_view text);
bool SameToken(std::string_view a, std::string_view b);
bool IsUtf8(std::string_view text);
// A name a session file may have: one plain name, no directory part.
bool IsPlainFileName(std::string_view name);

// The JSON texts sent to the page.
struct SessionFile {
  std::string name;
  unsigned long long size = 0;
  bool operator==(const SessionFile&) const = default;
};
std::string JsonString(std::string_view utf8);
std::string HelloMessage(std::string_view session);
std::string FilesMessage(const std::vector<SessionFile>& files);
std::string ToneMessage(const std::vector<kit::sound::ToneEvent>& events);
std::string EndMessage(std::string_view reason);

// Content-Disposition for a download: the name as given (UTF-8) and a
// plain-ASCII stand-in for old clients.
std::string AttachmentHeader(std::string_view name);

}  // namespace zolan::serve
