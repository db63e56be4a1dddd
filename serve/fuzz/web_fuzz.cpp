// The server's reading of a request target (what a browser, or anyone who
// reaches the port, puts on the request line) and the texts it makes of
// names: the token decides before anything else, a download names one plain
// file, decoding undoes encoding, and nothing a client sends can put a
// control character into a JSON text or a line break into a header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/fuzz/check.h"
#include "serve/web.h"

namespace {

using zolan::serve::Request;

constexpr std::string_view kToken = "s3cr3t-t0ken";
const zolan::serve::Access kAccess{std::string(kToken), "zolan_8318", "http:8318"};
constexpr int64_t kNow = 1'800'000'000;

bool NoControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zolan::serve;
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const bool has_token = QueryValue(target, "token") == std::string(kToken);
  for (std::string_view method : {"GET", "HEAD", "POST"}) {
    const Request r = ClassifyRequest(method, target, kAccess, {}, kNow);
    FUZZ_CHECK((r.kind != Request::kForbidden) == has_token);
    FUZZ_CHECK((r.kind == Request::kBadMethod) == (has_token && method == "POST"));
    if (r.kind == Request::kDownload) {
      FUZZ_CHECK(IsPlainFileName(r.file));
      FUZZ_CHECK(r.file.find('/') == std::string::npos);
      FUZZ_CHECK(r.session.find('/') == std::string::npos);
    }
    if (r.kind == Request::kAsset)
      FUZZ_CHECK(!r.asset.empty() && r.asset.find('/') == std::string::npos && r.asset[0] != '.');
    // The same bytes as a cookie header: only a pass sealed with the token
    // counts there, and only a token in the address asks for the redirect.
    const Request c = ClassifyRequest(method, "/", kAccess, target, kNow);
    FUZZ_CHECK(c.kind != Request::kSetCookie);
    const auto pass = CookieValue(target, kAccess.cookie_name);
    FUZZ_CHECK((c.kind == Request::kForbidden) ==
               !(pass && PassBrowser(kAccess, *pass, kNow).has_value()));
    FUZZ_CHECK(c.kind == Request::kForbidden || c.browser == *PassBrowser(kAccess, *pass, kNow));
  }
  // What the page sends, and what a Host header holds: read without harm.
  if (const auto m = ParsePageMessage(target))
    FUZZ_CHECK(m->shell_key.find('\0') == std::string::npos);
  if (HostMatches(target, "127.0.0.1", true, 8318, false, {}))
    FUZZ_CHECK(target.find("8318") != std::string_view::npos);

  const std::string encoded = PercentEncode(target);
  for (char c : encoded)
    FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~' || c == '%');
  if (target.find('\0') == std::string_view::npos) FUZZ_CHECK(PercentDecode(encoded) == target);

  if (IsPlainFileName(target)) {
    FUZZ_CHECK(IsUtf8(target) && target.find('/') == std::string_view::npos);
    FUZZ_CHECK(NoControl(AttachmentHeader(target)));
  }
  const std::string json = JsonString(target);
  FUZZ_CHECK(json.size() >= 2 && json.front() == '"' && json.back() == '"');
  for (unsigned char c : json) FUZZ_CHECK(c >= 0x20);
  FUZZ_CHECK(SameToken(target, target) == !target.empty());
  return 0;
}
