// The server's plain functions: what a request asks for, the options, the
// environment a session's programs get.
#include "serve/web.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/testing/headless.h"
#include "serve/options.h"
#include "serve/session.h"

namespace zolan::serve {
namespace {

// The access the request tests share: a token, the name of the pass cookie and a third string that
// differs along with the port in the other accesses below. Passes are made and checked against all
// of it, so changing a field here changes what the cookie cases expect.
const Access kAccess{"abc", "zolan_8318", "http:8318"};
// A fixed moment handed to each call as the present time, so that the ends of passes can be tested
// to the second without waiting on a clock.
constexpr int64_t kNow = 1'800'000'000;

// No cookie is sent here, so the token in the query is the one credential. It is checked before
// method and path: PUT on the root is forbidden without it and a bad method with it. The value is
// percent-decoded before it is compared, so ab%63 becomes abc and passes, while the unfinished
// escape in abc% is refused.
TEST(ServeRequest, ClassifiesByPathAfterTheToken) {
  const std::string t = "?token=abc";
  // Session and file stay empty except for downloads. In /files/s1/A%20B%C3%91 the session is s1
  // and the name decodes to A BÑ, since %20 is a space and %C3%91 the two UTF-8 bytes of Ñ.
  struct Case {
    std::string method, target;
    Request::Kind kind;
    std::string session, file;
  } cases[] = {
      {"GET", "/" + t, Request::kSetCookie, "", ""},  // the token goes into a cookie
      {"GET", "/?a=1&token=abc&b=2", Request::kSetCookie, "", ""},
      {"GET", "/?token=ab%63", Request::kSetCookie, "", ""},  // the value is decoded
      {"GET", "/?token=abcd", Request::kForbidden, "", ""},
      {"GET", "/?token=ab", Request::kForbidden, "", ""},
      {"GET", "/?token=abc%", Request::kForbidden, "", ""},
      {"GET", "/ws" + t, Request::kSocket, "", ""},
      {"HEAD", "/xterm.css" + t, Request::kAsset, "", ""},
      {"GET", "/keys.js" + t, Request::kAsset, "", ""},
      {"GET", "/.hidden" + t, Request::kNotFound, "", ""},
      {"GET", "/a/b.js" + t, Request::kNotFound, "", ""},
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
    const Request r = ClassifyRequest(c.method, c.target, kAccess, {}, kNow);
    EXPECT_EQ(r.kind, c.kind);
    // Compared for refused requests too: a name such as ..%2Fx, which decodes to ../x, must leave
    // nothing behind that a caller could take for a file.
    EXPECT_EQ(r.session, c.session);
    EXPECT_EQ(r.file, c.file);
  }
  // An access that was given no token must not be opened by a request that offers an empty one, as
  // a bare comparison of the two would allow.
  EXPECT_EQ(ClassifyRequest("GET", "/?token=", Access{}, {}, kNow).kind, Request::kForbidden);
}

// After the first visit the browser comes with a pass in this server's
// cookie: not the token, good only here, and only until it ends.
TEST(ServeRequest, TakesAPassFromThisServersCookie) {
  // The pass begins with the browser's id and one separator, nine characters in all. The case that
  // swaps the id relies on this: it keeps the rest from the tenth character on and must be
  // refused, so the rest of the pass has to vouch for the id.
  const std::string pass = MakePass(kAccess, "0badcafe", kNow + 3600);
  const std::string c = "zolan_8318=" + pass;
  // Each differs from the shared access in one respect: the first in cookie name and third string,
  // the second in the token. Their passes are sent under this server's own cookie name, so it is
  // the pass that gets refused and not the name.
  const Access other_port{"abc", "zolan_8319", "http:8319"};
  const Access other_token{"abd", "zolan_8318", "http:8318"};
  // A pass whose end equals the present moment is already over. A wrong token beside a good pass
  // does no harm, while a right token on the root sets the cookie again even though a good pass
  // came with it.
  const struct {
    std::string target, cookies;
    Request::Kind kind;
  } cases[] = {
      {"/", c, Request::kPage},
      {"/", "x=1; " + c + "; y=2", Request::kPage},
      {"/", "x=1;" + c, Request::kPage},
      {"/ws", c, Request::kSocket},
      {"/ws?token=zzz", c, Request::kSocket},  // either one will do
      {"/?token=abc", c, Request::kSetCookie},
      {"/", "zolan_8318=abc", Request::kForbidden},   // the token is not a pass
      {"/", "zolan_token=abc", Request::kForbidden},  // nor any other cookie
      {"/", "zolan_8319=" + pass, Request::kForbidden},
      {"/", "zolan_8318=" + MakePass(other_port, "0badcafe", kNow + 3600), Request::kForbidden},
      {"/", "zolan_8318=" + MakePass(other_token, "0badcafe", kNow + 3600), Request::kForbidden},
      {"/", "zolan_8318=" + MakePass(kAccess, "0badcafe", kNow), Request::kForbidden},  // ended
      {"/", c + "0", Request::kForbidden},
      {"/", "zolan_8318=" + pass.substr(0, pass.size() - 1), Request::kForbidden},
      {"/", "zolan_8318=0badcafe0." + pass.substr(9), Request::kForbidden},  // another browser
      {"/", "zolan_8318=", Request::kForbidden},
      {"/", "", Request::kForbidden},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.target + " / " + k.cookies);
    EXPECT_EQ(ClassifyRequest("GET", k.target, kAccess, k.cookies, kNow).kind, k.kind);
  }
  // The id given to MakePass comes back from the request, and an accepted pass also tells whether
  // it is time to hand out a fresh one.
  const Request r = ClassifyRequest("GET", "/", kAccess, c, kNow);
  EXPECT_EQ(r.browser, "0badcafe");
  EXPECT_TRUE(r.renew);  // an hour left of 90 days
  // A pass with its whole life ahead is left alone; otherwise each request would set the cookie
  // again.
  EXPECT_FALSE(ClassifyRequest("GET", "/", kAccess,
                               "zolan_8318=" + MakePass(kAccess, "ab", kNow + kPassLifetime), kNow)
                   .renew);
  // The text is compared whole, so a lost attribute fails the test. Max-Age is in seconds: 90 days
  // of 86400 make 7776000. HttpOnly keeps the pass from page scripts, and SameSite=Strict from
  // requests that other sites start.
  EXPECT_EQ(PassCookie(kAccess, "P", false),
            "zolan_8318=P; Max-Age=7776000; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(PassCookieName(8318, true), "__Host-zolan_8318");
  // Browsers take a cookie with the __Host- prefix only when it is Secure, has Path=/ and names no
  // Domain, so the prefix and the last argument have to go together.
  EXPECT_EQ(PassCookie({"abc", "__Host-zolan_8318", "https:8318"}, "P", true),
            "__Host-zolan_8318=P; Max-Age=7776000; HttpOnly; SameSite=Strict; Path=/; Secure");
}

// Behind proxies the client is the nearest hop that is not one of them.
TEST(ServeRequest, ForwardedNamesTheClientOnlyThroughTrustedProxies) {
  const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
  const struct {
    std::string forwarded, xff, peer, client;
  } cases[] = {
      {"for=192.0.2.60;proto=https", "", "127.0.0.1", "192.0.2.60"},
      {"for=\"[2001:DB8::1]:4711\"", "", "127.0.0.1", "2001:db8::1"},
      {"for=198.51.100.7, for=10.0.0.2", "", "127.0.0.1", "198.51.100.7"},
      {"for=203.0.113.9, for=198.51.100.7", "", "127.0.0.1", "198.51.100.7"},  // a forged first
      {"for=unknown", "", "127.0.0.1", "127.0.0.1"},
      {"", "203.0.113.9, 192.0.2.8:3000", "127.0.0.1", "192.0.2.8"},
      {"", "192.0.2.8", "192.0.2.1", "192.0.2.1"},  // not a trusted proxy: its word is not taken
      {"", "", "127.0.0.1", "127.0.0.1"},
      {"", "::ffff:192.0.2.8", "127.0.0.1", "192.0.2.8"},
      {"", "not an address", "127.0.0.1", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forwarded + " / " + c.xff + " / " + c.peer);
    EXPECT_EQ(ForwardedClient(c.forwarded, c.xff, c.peer, trusted), c.client);
  }
}

// A page elsewhere can point its own domain at this server's address, but the browser still sends
// that domain as the host. So a host is taken when it is the address the connection came in on,
// localhost over the loopback, or a listed name, whatever its case and with or without a final
// dot.
TEST(ServeRequest, TheHostMustBeOneOfOurNames) {
  const std::vector<std::string> names = {"taller", "taller.local"};
  struct Case {
    std::string host, local;
    bool loopback;
    unsigned short port;
    bool tls, ok;
  } cases[] = {
      {"127.0.0.1:8318", "127.0.0.1", true, 8318, false, true},
      {"localhost:8318", "127.0.0.1", true, 8318, false, true},
      {"[::1]:8318", "::1", true, 8318, false, true},
      {"localhost:8318", "192.168.1.5", false, 8318, false, false},  // only on the loopback
      {"192.168.1.5:8318", "192.168.1.5", false, 8318, false, true},
      {"TALLER:8318", "192.168.1.5", false, 8318, false, true},
      {"taller.local.:8318", "192.168.1.5", false, 8318, false, true},
      {"taller", "192.168.1.5", false, 443, true, true},  // the scheme's own port
      {"taller", "192.168.1.5", false, 80, false, true},
      {"taller", "192.168.1.5", false, 8318, false, false},
      {"taller:443", "192.168.1.5", false, 8318, true, false},
      {"evil.example:8318", "192.168.1.5", false, 8318, false, false},
      {"192.168.1.6:8318", "192.168.1.5", false, 8318, false, false},
      {"[fe80::1]:8318", "fe80::1", false, 8318, false, true},
      {"[fe80::1:8318", "fe80::1", false, 8318, false, false},
      {"[fe80::1]x", "fe80::1", false, 8318, false, false},
      {"127.0.0.1:", "127.0.0.1", true, 8318, false, false},
      {"", "127.0.0.1", true, 8318, false, false},
      {":8318", "127.0.0.1", true, 8318, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " on " + c.local);
    EXPECT_EQ(HostMatches(c.host, c.local, c.loopback, c.port, c.tls, names), c.ok);
  }
}

// The message must be one whole JSON object with a string as its type; trailing text, a trailing
// comma, a raw line break or an escaped NUL gives no value. A well-formed message of an unknown
// type does parse, as kOther, so the two outcomes must be kept apart. Unknown members are skipped.
TEST(ServeMessages, ReadsWhatThePageSends) {
  struct Case {
    std::string text;
    bool ok;
    PageMessage::Type type;
    std::string key;
  } cases[] = {
      {R"({"type":"open"})", true, PageMessage::kOpen, ""},
      {R"( { "type" : "open" , "shell_key" : "k\u0041\"y" } )", true, PageMessage::kOpen, "kA\"y"},
      {R"({"shell_key":"x","type":"open","n":1.5e3,"b":true,"z":null})", true, PageMessage::kOpen,
       "x"},
      {R"({"type":"restart"})", true, PageMessage::kRestart, ""},
      {R"({"type":"alive"})", true, PageMessage::kAlive, ""},
      {R"({"type":"otro"})", true, PageMessage::kOther, ""},
      {R"({})", false, PageMessage::kOther, ""},
      {R"({"type":1})", false, PageMessage::kOther, ""},
      {R"({"type":"open"} x)", false, PageMessage::kOther, ""},
      {R"({"type":"open",})", false, PageMessage::kOther, ""},
      {R"({"type":{"a":1}})", false, PageMessage::kOther, ""},
      {R"({"type":"op)", false, PageMessage::kOther, ""},
      {R"({"type":"a\u0000"})", false, PageMessage::kOther, ""},
      {"{\"type\":\"a\nb\"}", false, PageMessage::kOther, ""},
      {"", false, PageMessage::kOther, ""},
      {"[]", false, PageMessage::kOther, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto m = ParsePageMessage(c.text);
    // Fatal, because the lines below read the parsed message. In the rows that must fail, the type
    // and key are fillers that nothing compares.
    ASSERT_EQ(m.has_value(), c.ok);
    if (!m) continue;
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->shell_key, c.key);
  }
  EXPECT_EQ(HelloMessage("ab", true, 60),
            R"({"type":"hello","session":"ab","shell":true,"idle_seconds":60})");
  EXPECT_EQ(IdleMessage(30), R"({"type":"idle","seconds":30})");
  // Quotes inside the text have to be escaped, or the reason would end the JSON string early.
  EXPECT_EQ(RefusedMessage("Lleno \"ya\""), R"({"type":"refused","reason":"Lleno \"ya\""})");
  EXPECT_EQ(NoticeMessage("Aviso"), R"({"type":"notice","text":"Aviso"})");
}

TEST(ServeOptions, ReadsTheCommandLine) {
  ServeOptions o;
  // An empty result means the options were taken; otherwise it is the text of the complaint.
  EXPECT_EQ(ParseServeOptions(
                {"--listen", "0.0.0.0:9000", "--sessions", "3", "--idle", "5", "--allow-shell"}, o),
            "");
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 9000);
  EXPECT_EQ(o.max_sessions, 3);
  // The bare number after --idle counts minutes.
  EXPECT_EQ(o.idle_timeout, std::chrono::minutes(5));
  EXPECT_TRUE(o.allow_shell);

  // Without options the server listens on the loopback alone and gives no shell; both have to be
  // asked for.
  const ServeOptions defaults;
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.max_sessions, 8);
  EXPECT_EQ(defaults.idle_timeout, std::chrono::minutes(30));
  EXPECT_FALSE(defaults.allow_shell);

  // These go in one command line because some depend on others: a certificate needs its key, and a
  // shell key file needs --allow-shell.
  ServeOptions net;
  EXPECT_EQ(ParseServeOptions({"--token-file",
                               "/etc/zolan/token",
                               "--tls-cert",
                               "/etc/zolan/c.pem",
                               "--tls-key",
                               "/etc/zolan/k.pem",
                               "--host",
                               "taller",
                               "--host",
                               "taller.local",
                               "--config",
                               "/etc/zolan",
                               "--allow-shell",
                               "--shell-key-file",
                               "/etc/zolan/shell-key",
                               "--trust-proxy",
                               "127.0.0.1",
                               "--trust-proxy",
                               "::1",
                               "--public-url",
                               "https://radio.example.org/zolan/"},
                              net),
            "");
  // An option that may be repeated adds to its list, in the order given.
  EXPECT_EQ(net.trusted_proxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(net.public_url, "https://radio.example.org/zolan/");
  EXPECT_EQ(net.token_file, "/etc/zolan/token");
  EXPECT_EQ(net.tls_cert, "/etc/zolan/c.pem");
  EXPECT_EQ(net.tls_key, "/etc/zolan/k.pem");
  EXPECT_EQ(net.host_names, (std::vector<std::string>{"taller", "taller.local"}));
  EXPECT_EQ(net.config_dir, "/etc/zolan");
  EXPECT_EQ(net.shell_key_file, "/etc/zolan/shell-key");

  // Each of these must be refused with some message. An IPv6 address needs brackets, since ::1:80
  // could be all address; 99999 is beyond the highest port, 65535; a number must be used up whole,
  // so 2x fails. Proxies are given by address and not by name, and a public URL needs http or
  // https and a final slash.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--listen"},
                                             {"--listen", "127.0.0.1"},
                                             {"--listen", "::1:80"},
                                             {"--listen", "[::1]"},
                                             {"--listen", "h:99999"},
                                             {"--sessions", "0"},
                                             {"--sessions", "2x"},
                                             {"--idle", "-1"},
                                             {"--tls-cert", "c.pem"},  // without its key
                                             {"--tls-key", "k.pem"},
                                             {"--insecure-http", "--tls"},
                                             {"--shell-key-file", "k"},  // without the shell
                                             {"--host", "taller:80"},
                                             {"--token-file"},
                                             {"--trust-proxy", "proxy.local"},
                                             {"--public-url", "radio.example.org"},
                                             {"--public-url", "https://radio.example.org/z"},
                                             {"--public-url", "ftp://radio.example.org/"},
                                             {"--otra"}}) {
    // Fresh for each row, so that an option taken from one cannot make the next pass or fail.
    ServeOptions x;
    EXPECT_NE(ParseServeOptions(bad, x), "") << bad[0];
  }
  std::string host;
  unsigned short port = 0;
  // The brackets serve to set the address apart from the port and are not part of the host that
  // comes back.
  ASSERT_TRUE(ParseListen("[::1]:8080", host, port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 8080);
}

TEST(ServeSession, ProgramsGetTheirFolderAndLittleElse) {
  // Laid out like a process environment, NAME=value strings closed by a null pointer. It mixes
  // variables that pass through, ones that are replaced and ones that must be dropped.
  const char* host[] = {"LANG=es_AR.UTF-8", "SECRETO=1",      "PATH=/opt/x", "ZOLAN_TIME_SCALE=0",
                        "HOME=/root",       "ZOLAN_SHELL=on", "LC_ALL=C",    nullptr};
  for (const bool shell : {false, true}) {
    const std::vector<std::string> env = SessionEnvironment("/s/f", shell, host);
    // Matches a whole entry, name and value together, so a variable that is there with another
    // value counts as missing.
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
    // LC_ALL outranks LC_CTYPE, so letting it through would undo the UTF-8 setting above.
    EXPECT_FALSE(has("LC_ALL=C"));
    EXPECT_FALSE(has("SECRETO=1"));
    EXPECT_FALSE(has("PATH=/opt/x"));
    // The server's own value must not reach the programs, not even when the session may use the
    // shell; the flag decides alone, and it is the refusal that gets written out.
    EXPECT_FALSE(has("ZOLAN_SHELL=on"));
    EXPECT_EQ(has("ZOLAN_SHELL=off"), !shell);
  }
  // The argument counts bytes, and each takes two hex digits.
  EXPECT_EQ(RandomHex(16).size(), 32u);
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

// A suite folder given relative to where the server started is made
// absolute: the programs start in their session folders, not there.
TEST(ServeSession, TheSuiteFolderIsMadeAbsolute) {
  kit::testing::TempDir dir;
  const std::filesystem::path suite = dir.path() / "suite";
  std::filesystem::create_directory(suite);
  std::ofstream(suite / "voxmar") << "#!/bin/sh\n";
  std::filesystem::permissions(suite / "voxmar", std::filesystem::perms::owner_all);
  // The working directory belongs to the whole process. It is put back before the checks, and
  // nothing in between ends the test early, so a wrong result does not leave later tests in a
  // folder that is about to be removed.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string found = FindSuiteDir("suite", {});
  const std::string missing = FindSuiteDir("nada", {});
  std::filesystem::current_path(was);
  // Compared in canonical form, because the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(found, std::filesystem::canonical(suite).string());
  // A folder that is not there gives an empty string, not an absolute path to nothing.
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace zolan::serve
