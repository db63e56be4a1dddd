// Who may ask the server for what: the token and the pass, the names it
// answers to, the public address behind a proxy, the shell key.
#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

TEST_F(ServeTest, EveryRequestNeedsTheToken) {
  Start();
  struct Case {
    std::string target, method, headers;
    int status;
  } cases[] = {
      {"/", "GET", "", 403},
      {"/xterm.js", "GET", "", 403},
      {"/?token=", "GET", "", 403},
      {"/?token=" + kToken.substr(1), "GET", "", 403},
      {"/?token=" + kToken + "0", "GET", "", 403},
      {"/?clave=" + kToken, "GET", "", 403},
      {"/ws", "GET", "", 403},
      {"/files/x/y", "GET", "", 403},
      {"/", "GET", "Cookie: zolan_token=" + kToken + "\r\n", 403},
      {"/", "GET", "Cookie: zolan_" + std::to_string(port_) + "=" + kToken + "\r\n", 403},
      {"/", "GET", Cookie().substr(0, Cookie().size() - 3) + "\r\n", 403},
      {"/", "GET", "Cookie: otra=" + kToken + "\r\n", 403},
      {"/nada?token=" + kToken, "GET", "", 404},
      {"/?token=" + kToken, "POST", "", 405},
      {"/", "HEAD", Cookie(), 200},
      {"/", "GET", "Cookie: a=1; " + Pass() + "; b=2\r\n", 200},
      {"/xterm.js", "GET", Cookie(), 200},
      {"/app.js?token=" + kToken, "GET", "", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target + " " + c.headers);
    const testing::HttpReply r = HttpGet(port_, c.target, c.method, c.headers);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 403) {
      // How to get in, and nothing of the server's.
      EXPECT_NE(r.body.find("/?token="), std::string::npos) << r.body;
      EXPECT_EQ(r.body.find(kToken), std::string::npos);
      EXPECT_EQ(r.content_type, "text/html; charset=utf-8");
    }
  }
  // The first visit trades the token in the address for a pass in a
  // cookie of this server's own, kept for a stated time; it is not the token.
  const testing::HttpReply first = HttpGet(port_, Url("/"));
  EXPECT_EQ(first.status, 303);
  EXPECT_EQ(first.location, "./");
  EXPECT_EQ(first.set_cookie.rfind("zolan_" + std::to_string(port_) + "=", 0), 0u);
  EXPECT_NE(first.set_cookie.find("; Max-Age=7776000; HttpOnly; SameSite=Strict; Path=/"),
            std::string::npos);
  EXPECT_EQ(first.set_cookie.find(kToken), std::string::npos);
  EXPECT_NE(first.set_cookie, HttpGet(port_, Url("/")).set_cookie) << "one pass per browser";
  const testing::HttpReply page = HttpGet(port_, "/", "GET", Cookie());
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find(kToken), std::string::npos) << "the token is never in the page";
  EXPECT_EQ(page.body.find("http"), std::string::npos) << "the page loads nothing from elsewhere";
  // A WebSocket without the token, or opened by a page of another site, is
  // refused before any session exists.
  WsClient no_token(port_, "");
  EXPECT_FALSE(no_token.open());
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: http://otro.example\r\n").upgraded());
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: http://127.0.0.1:1\r\n").upgraded());
  EXPECT_EQ(Sessions(), 0u);
  EXPECT_TRUE(RawSocket(port_, kToken, "Origin: http://127.0.0.1:" + std::to_string(port_) + "\r\n")
                  .upgraded());
  WsClient by_cookie(port_, "", WithCookie(Pass()));
  EXPECT_TRUE(by_cookie.WaitMessage("\"type\":\"hello\""));
}

// A page reached by a name that is not the server's (a name of another site
// made to point here) gets nothing, whatever it carries.
TEST_F(ServeTest, TheHostHeaderMustNameThisServer) {
  Start();
  const std::string port = std::to_string(port_);
  const std::pair<std::string, int> hosts[] = {
      {"127.0.0.1:" + port, 200},
      {"localhost:" + port, 200},
      {"LocalHost.:" + port, 200},
      {"[::1]:" + port, 200},
      {"otro.example:" + port, 421},
      {"127.0.0.1", 421},
      {"127.0.0.1:1", 421},
      {"127.0.0.1:" + port + "x", 421},
      {"", 421},
      {"localhost.otro.example:" + port, 421},
  };
  for (const auto& [host, status] : hosts) {
    SCOPED_TRACE(host);
    EXPECT_EQ(HttpGet(port_, "/", "GET", "Host: " + host + "\r\n" + Cookie()).status, status);
  }
}

// Behind a reverse proxy the page is asked for by the public name, and its
// WebSocket comes from the public origin; the pass goes over HTTPS only.
TEST_F(ServeTest, APublicUrlIsServedThroughItsProxy) {
  ServeOptions o;
  o.public_url = "https://taller.example/zolan/";
  o.trusted_proxies = {"127.0.0.1"};
  Start(o);
  EXPECT_EQ(Pass().rfind("__Host-zolan_" + std::to_string(port_) + "=", 0), 0u) << Pass();
  EXPECT_EQ(HttpGet(port_, "/", "GET", "Host: taller.example\r\n" + Cookie()).status, 200);
  EXPECT_EQ(HttpGet(port_, "/", "GET", "Host: Taller.Example\r\n" + Cookie()).status, 200);
  EXPECT_EQ(HttpGet(port_, "/", "GET", "Host: otro.example\r\n" + Cookie()).status, 421);
  EXPECT_EQ(HttpGet(port_, "/", "GET", Cookie()).status, 200);  // the proxy's own Host
  EXPECT_TRUE(RawSocket(port_, kToken, "Origin: https://taller.example\r\n").upgraded());
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: http://taller.example\r\n").upgraded());
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: https://otro.example\r\n").upgraded());
}

// The launcher's "Shell al DOS": only with --allow-shell, and only for a
// page that gives the shell key; a wrong key is told, and the console opens
// without the shell.
TEST_F(ServeTest, TheShellNeedsTheShellKey) {
  const std::string key = "c1a5e-de1-she11";
  struct Case {
    bool allow;
    std::string given;
    bool shell;
    const char* notice;
  } cases[] = {
      {false, "", false, nullptr},
      {false, key, false, "Este servidor no ofrece el shell"},
      {true, "", false, nullptr},
      {true, key + "x", false, "Clave del shell incorrecta: la consola se abre sin shell."},
      // A beginning of the key is not the key.
      {true, key.substr(0, key.size() - 1), false, "Clave del shell incorrecta"},
      {true, key.substr(0, 1), false, "Clave del shell incorrecta"},
      {true, key, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.allow ? "allowed" : "barred") + " key '" + c.given + "'");
    ServeOptions o;
    o.allow_shell = c.allow;
    Start(o, false, {}, key);
    {
      WsClient a(port_, kToken, WithShellKey(c.given));
      ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
      EXPECT_NE(a.messages().back().find(c.shell ? "\"shell\":true" : "\"shell\":false"),
                std::string::npos);
      const bool told = std::any_of(a.messages().begin(), a.messages().end(), [&](const auto& m) {
        return m.find("\"type\":\"notice\"") != std::string::npos;
      });
      EXPECT_EQ(told, c.notice != nullptr);
      if (c.notice) {
        EXPECT_TRUE(a.WaitMessage(c.notice, 1s));
      }
      ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
      ASSERT_TRUE(a.Send("o"));
      // Barred, the shell fails to start and the version screen is back.
      const char* next = c.shell ? "para volver al programa" : "VOXMAR - Versión 1.01";
      ASSERT_TRUE(a.WaitFor(next)) << a.ScreenText();
      ASSERT_TRUE(a.Send("echo dentro-$((6*7))\r"));
      EXPECT_EQ(a.WaitFor("dentro-42", c.shell ? 10s : 1s), c.shell) << a.ScreenText();
    }
    TearDown();
    fs::remove_all(folder_);
  }
}

}  // namespace
}  // namespace zolan::serve::serve_test
