// The server's plain functions: what a request asks for, the options, the
// environment a session's programs get.
#include "zolan/serve/web.h"

#include <gtest/gtest.h>

#include "zolan/serve/options.h"
#include "zolan/serve/session.h"

namespace zolan::serve {
namespace {

TEST(ServeRequest, ClassifiesByPathAfterTheToken) {
  const std::string t = "?token=abc";
  // The rows fix the order of the checks: token, then method, then path. PUT on "/" is forbidden
  // without the token and a bad method with it. Values are decoded before they are compared: %63
  // is "c", so "ab%63" matches "abc", while a lone "%" at the end spoils the value. In file names,
  // %C3%91 is the UTF-8 form of "Ñ".
  struct Case {
    std::string method, target;
    Request::Kind kind;
    std::string session, file;
  } cases[] = {
      {"GET", "/" + t, Request::kPage, "", ""},
      {"GET", "/?a=1&token=abc&b=2", Request::kPage, "", ""},
      {"GET", "/?token=ab%63", Request::kPage, "", ""},  // the value is decoded
      {"GET", "/?token=abcd", Request::kForbidden, "", ""},
      {"GET", "/?token=ab", Request::kForbidden, "", ""},
      {"GET", "/?token=abc%", Request::kForbidden, "", ""},
      {"GET", "/ws" + t, Request::kSocket, "", ""},
      {"HEAD", "/xterm.css" + t, Request::kAsset, "", ""},
      {"PUT", "/" + t, Request::kBadMethod, "", ""},
      {"PUT", "/", Request::kForbidden, "", ""},  // nothing is said without the token
      {"GET", "/files/s1/DATOS" + t, Request::kDownload, "s1", "DATOS"},
      {"GET", "/files/s1/A%20B%C3%91" + t, Request::kDownload, "s1", "A BÑ"},
      {"GET", "/files/s1/..%2Fx" + t, Request::kNotFound, "", ""},
      {"GET", "/files/s1/../x" + t, Request::kNotFound, "", ""},
      {"GET", "/files/s1/.." + t, Request::kNotFound, "", ""},
      {"GET", "/files/s1/%00" + t, Request::kNotFound, "", ""},
      {"GET", "/files/s1/%ff" + t, Request::kNotFound, "", ""},  // not UTF-8
      {"GET", "/files/s1" + t, Request::kNotFound, "", ""},
      {"GET", "/etc/passwd" + t, Request::kNotFound, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const Request r = ClassifyRequest(c.method, c.target, "abc");
    EXPECT_EQ(r.kind, c.kind);
    // The session and file are filled in only for a download; a refused path leaves both empty, so
    // no caller can pick up half a name.
    EXPECT_EQ(r.session, c.session);
    EXPECT_EQ(r.file, c.file);
  }
  EXPECT_EQ(ClassifyRequest("GET", "/?token=", "").kind, Request::kForbidden);
}

TEST(ServeOptions, ReadsTheCommandLine) {
  ServeOptions o;
  EXPECT_EQ(ParseServeOptions(
                {"--listen", "0.0.0.0:9000", "--sessions", "3", "--idle", "5", "--allow-shell"}, o),
            "");
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 9000);
  EXPECT_EQ(o.max_sessions, 3);
  // The number after --idle counts minutes.
  EXPECT_EQ(o.idle_timeout, std::chrono::minutes(5));
  EXPECT_TRUE(o.allow_shell);

  const ServeOptions defaults;
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.max_sessions, 8);
  EXPECT_EQ(defaults.idle_timeout, std::chrono::minutes(30));
  EXPECT_FALSE(defaults.allow_shell);

  // In order: a missing value, no port, an IPv6 address without brackets, whose last colon is
  // ambiguous, brackets but no port, a port above 65535, no sessions at all, a number with letters
  // after it, a negative time and an unknown option.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--listen"},
                                             {"--listen", "127.0.0.1"},
                                             {"--listen", "::1:80"},
                                             {"--listen", "[::1]"},
                                             {"--listen", "h:99999"},
                                             {"--sessions", "0"},
                                             {"--sessions", "2x"},
                                             {"--idle", "-1"},
                                             {"--otra"}}) {
    ServeOptions x;
    EXPECT_NE(ParseServeOptions(bad, x), "") << bad[0];
  }
  std::string host;
  unsigned short port = 0;
  ASSERT_TRUE(ParseListen("[::1]:8080", host, port));
  // The brackets only separate the address from the port and are not part of the host.
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 8080);
}

TEST(ServeSession, ProgramsGetTheirFolderAndLittleElse) {
  // The list ends with a null pointer, as the process environment does, since no length is passed
  // along.
  const char* host[] = {"LANG=es_AR.UTF-8", "SECRETO=1",      "PATH=/opt/x", "ZOLAN_TIME_SCALE=0",
                        "HOME=/root",       "ZOLAN_SHELL=on", "LC_ALL=C",    nullptr};
  for (const bool shell : {false, true}) {
    const std::vector<std::string> env = SessionEnvironment("/s/f", shell, host);
    // Compares the whole entry, name and value, so a variable present with another value does not
    // count.
    auto has = [&](const std::string& e) {
      return std::find(env.begin(), env.end(), e) != env.end();
    };
    EXPECT_TRUE(has("ZOLAN_CONFINE=/s/f"));
    EXPECT_TRUE(has("ZOLAN_WORKSHOP=/s/f"));
    EXPECT_TRUE(has("ZOLAN_SOUND=fd:3"));
    EXPECT_TRUE(has("HOME=/s/f"));
    EXPECT_TRUE(has("LANG=es_AR.UTF-8"));
    EXPECT_TRUE(has("ZOLAN_TIME_SCALE=0"));
    // The browser's terminal is UTF-8, whatever the server's locale says.
    EXPECT_TRUE(has("LC_CTYPE=C.UTF-8"));
    // LC_ALL overrides LC_CTYPE, so letting it through would undo the UTF-8 setting above.
    EXPECT_FALSE(has("LC_ALL=C"));
    EXPECT_FALSE(has("SECRETO=1"));
    EXPECT_FALSE(has("PATH=/opt/x"));
    // The host's own ZOLAN_SHELL never reaches the programs, even when the shell is allowed: only
    // the server's option decides.
    EXPECT_FALSE(has("ZOLAN_SHELL=on"));
    // The variable is set to off exactly when the shell is barred.
    EXPECT_EQ(has("ZOLAN_SHELL=off"), !shell);
  }
  // The argument counts bytes and each gives two hexadecimal digits, so 16 make 32.
  EXPECT_EQ(RandomHex(16).size(), 32u);
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

}  // namespace
}  // namespace zolan::serve
