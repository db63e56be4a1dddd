// What no client can make the server hold: half-open and kept-alive
// connections, broken and dropped consoles, sessions past the limit, and
// every refusal told.
#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

// A client that opens consoles and drops each at once: the hang-up reaches
// consoles still being born, and the server goes on; it stops on a signal
// sent to it.
TEST_F(ServeTest, ConsolesDroppedAtOnceLeaveTheServerRunning) {
  Start();
  OnServer([this] {
    server_->StopOnSignals();
    return 0;
  });
  for (int i = 0; i < 40; ++i) {
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(testing::ClientFrame(1, R"({"type":"open"})"));
    s.Drop();
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0 && Burying() == 0; }));
  EXPECT_FALSE(OnServer([this] { return server_->stopping(); }));
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  EXPECT_TRUE(ToMainMenu(a)) << a.ScreenText();
  a.Close();
  ::kill(::getpid(), SIGTERM);
  thread_.join();
  EXPECT_TRUE(server_->stopping());
}

// The console starts only on the page's open message: a socket that sends
// nothing, or anything else first, holds no session and is let go.
TEST_F(ServeTest, AConsoleOpensOnlyOnTheOpenMessage) {
  Limits limits;
  limits.request_time = 500ms;
  ServeOptions o;
  o.idle_timeout = 90s;
  Start(o, false, limits);
  {
    WsClient silent(port_, kToken, WithoutOpen());
    ASSERT_TRUE(silent.open());
    EXPECT_TRUE(silent.WaitClosed(5s));
    EXPECT_EQ(silent.messages().size(), 0u);
  }
  for (const std::string& first :
       {testing::ClientFrame(2, "k"), testing::ClientFrame(1, R"({"type":"restart"})"),
        testing::ClientFrame(1, "no es JSON")}) {
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(first);
    EXPECT_TRUE(s.ClosedByServer(5s));
  }
  EXPECT_EQ(Sessions(), 0u);
  EXPECT_EQ(ProcessesIn(folder_), 0);
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  EXPECT_NE(a.messages().front().find(R"("shell":false,"idle_seconds":90})"), std::string::npos)
      << a.messages().front();
}

// However many half-open connections one client holds (all from one
// address, as behind a proxy on the same host), a browser with the pass
// is answered: a stranger that sat on its place without a whole request
// gives it up to a newcomer, and those that showed the pass have a room
// of their own. A request without it gets the page saying how to get in.
TEST_F(ServeTest, HalfOpenConnectionsLockNoOneOut) {
  Limits limits;
  limits.connections = 12;
  limits.per_address = 8;
  limits.request_time = 20s;  // longer than a client waits for its reply
  limits.stale_time = 200ms;
  Start({}, false, limits);
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // A flood from the same address: silent, and stuck halfway through a
    // header, more than its places.
    for (size_t i = 0; i < limits.per_address; ++i) {
      held.push_back(std::make_unique<RawSocket>(RawSocket::Plain{}, port_, "127.0.0.2"));
      if (i % 2) held.back()->Write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    EXPECT_EQ(HttpGet(port_, "/", "GET", Cookie(), "127.0.0.2").status, 200);
    EXPECT_EQ(HttpGet(port_, "/", "GET", "", "127.0.0.2").status, 403);
    EXPECT_EQ(HttpGet(port_, "/", "GET", Cookie(), "127.0.5.1").status, 200);
  }
  EXPECT_LE(Connections(), limits.connections);
  EXPECT_TRUE(held.front()->ClosedByServer(5s));

  // The known room full of consoles not yet opened: one more that shows
  // the pass is told the server is busy; strangers take nothing from it.
  std::vector<std::unique_ptr<WsClient>> unopened;
  for (size_t i = 0; i < limits.connections; ++i)
    unopened.push_back(std::make_unique<WsClient>(port_, kToken, WithoutOpen()));
  const testing::HttpReply busy = HttpGet(port_, "/", "GET", Cookie(), "127.0.2.1");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, "El servidor está ocupado; pruebe en un momento.\n");
  EXPECT_EQ(busy.retry_after, "10");
}

// A trusted proxy speaks for many clients: its own address is bound by the
// total alone, and the client it names is who asks.
TEST_F(ServeTest, ATrustedProxyIsBoundByTheTotalAlone) {
  Limits limits;
  limits.connections = 12;
  limits.per_address = 2;
  limits.request_time = 20s;  // longer than a client waits for its reply
  limits.stale_time = 20s;    // none gives its place up here
  ServeOptions o;
  o.trusted_proxies = {"127.0.0.3"};
  Start(o, false, limits);
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < 4; ++i)
    held.push_back(std::make_unique<RawSocket>(RawSocket::Plain{}, port_, "127.0.0.3"));
  ASSERT_TRUE(Eventually([&] { return Connections() == 4; }));
  EXPECT_EQ(
      HttpGet(port_, "/", "GET", "X-Forwarded-For: 192.0.2.7\r\n" + Cookie(), "127.0.0.3").status,
      200);
}

// Kept-alive connections that wait for nothing give their places up as the
// places run short; sessions take none.
TEST_F(ServeTest, IdleKeptAliveConnectionsMakeRoom) {
  Limits limits;
  limits.connections = 8;
  limits.per_address = 4;
  ServeOptions o;
  o.max_sessions = 12;
  Start(o, false, limits);
  using testing::RawSocket;
  std::vector<std::unique_ptr<RawSocket>> kept;
  for (size_t i = 0; i < 2 * limits.connections; ++i) {
    SCOPED_TRACE(i);
    kept.push_back(std::make_unique<RawSocket>(RawSocket::Plain{}, port_,
                                               "127.0.3." + std::to_string(1 + i % 8)));
    EXPECT_EQ(kept.back()->Get("/app.css", Cookie()).status, 200);
  }
  EXPECT_LE(Connections(), limits.connections);
  // The oldest went first; the newest still serve.
  EXPECT_TRUE(kept.front()->ClosedByServer(2s));
  EXPECT_EQ(kept.back()->Get("/app.css", Cookie()).status, 200);

  std::vector<std::unique_ptr<WsClient>> consoles;
  for (int i = 0; i < 10; ++i) {
    consoles.push_back(std::make_unique<WsClient>(port_, kToken));
    EXPECT_TRUE(consoles.back()->WaitMessage("\"type\":\"hello\"")) << i;
  }
  EXPECT_EQ(Sessions(), 10u);
  EXPECT_EQ(HttpGet(port_, "/", "GET", Cookie()).status, 200);
}

// A broken client is let go at once: its session ends, the others go on.
TEST_F(ServeTest, BrokenClientsLeaveTheOtherSessionsAlone) {
  Limits limits;
  limits.stall_time = 300ms;
  Start({}, false, limits);
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText() << ::testing::PrintToString(a.messages())
                             << a.output();

  {
    SCOPED_TRACE("a message over the bound");
    WsClient big(port_, kToken);
    ASSERT_TRUE(big.WaitMessage("\"type\":\"hello\""));
    big.Send(std::string(kMaxMessage + 1, 'x'));
    EXPECT_TRUE(big.WaitClosed(3s));
  }
  using testing::ClientFrame;
  const struct {
    const char* what;
    std::string bytes;
  } frames[] = {
      {"unmasked", ClientFrame(2, "m", false)},
      {"unknown opcode", ClientFrame(3, "m")},
      {"text that is not UTF-8", ClientFrame(1, "\xff\xfe")},
      {"text that is not the page's", ClientFrame(1, "{\"type\":")},
      {"a length of a terabyte", ClientFrame(2, "", true, 1ull << 40)},
      {"a control frame too long", ClientFrame(9, std::string(200, 'p'))},
      // Half a frame and then silence: pinged, and dropped unanswered.
      {"silent mid-frame", ClientFrame(2, std::string(100, 'k')).substr(0, 20)},
      {"silent mid-header", ClientFrame(2, std::string(100, 'k')).substr(0, 1)},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(ClientFrame(1, R"({"type":"open"})"));
    ASSERT_TRUE(Eventually([&] { return Sessions() == 2; }));
    const auto sent = std::chrono::steady_clock::now();
    s.Write(f.bytes);
    // The close handshake is not waited for: the server lets go at once.
    EXPECT_TRUE(s.ClosedByServer(5s));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
    EXPECT_TRUE(Eventually([&] { return Sessions() == 1; }, 3s));
  }
  for (int cut : {1, 2, 6, 20}) {
    SCOPED_TRACE("gone after " + std::to_string(cut) + " bytes of a frame");
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(ClientFrame(1, R"({"type":"open"})"));
    s.Write(ClientFrame(2, std::string(100, 'k')).substr(0, cut));
    std::this_thread::sleep_for(50ms);
    s.Drop();
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 1 && Burying() == 0; }));
  EXPECT_EQ(ProcessesIn(folder_), ProcessesIn(FolderOf(a)));
  // The first session goes on as if nothing had happened.
  ASSERT_TRUE(a.Send("m"));
  EXPECT_TRUE(a.WaitFor("Presione <SPACE>")) << a.ScreenText();
}

TEST_F(ServeTest, SessionsBeyondTheLimitAreTurnedAway) {
  ServeOptions o;
  o.max_sessions = 2;
  Start(o);
  WsClient a(port_, kToken), b(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(b.WaitMessage("\"type\":\"hello\""));
  WsClient c(port_, kToken);
  EXPECT_TRUE(c.WaitMessage(R"({"type":"refused","reason":"Hay demasiadas sesiones)"));
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_EQ(c.session(), "");
  a.Close();
  ASSERT_TRUE(Eventually([&] { return Sessions() == 1; }));
  WsClient d(port_, kToken);
  EXPECT_TRUE(d.WaitMessage("\"type\":\"hello\""));
  EXPECT_TRUE(ToMainMenu(b)) << b.ScreenText();
}

// Every refusal is answered, over TLS too, however many come at once and
// however many came before: those past the ones being told wait for their
// turn instead of being cut off.
TEST_F(ServeTest, EveryRefusalIsAnswered) {
  const fs::path cert = dir_.path() / "config" / "cert.pem";
  const fs::path key = dir_.path() / "config" / "key.pem";
  ASSERT_EQ(MakeSelfSigned(cert, key, {"127.0.0.1"}), "");
  std::string why;
  auto ctx = ServerTlsContext(cert, key, why);
  ASSERT_TRUE(ctx) << why;
  Limits limits;
  limits.connections = 1;
  limits.per_address = 1;
  limits.waiting = 0;
  limits.waiting_per_address = 0;
  limits.stale_time = 60s;
  // A refusal has twice this for its TLS handshake: room enough for a
  // sanitizer's build on a busy machine.
  limits.close_time = 1500ms;
  Start({}, false, limits, {}, ctx);
  RawSocket holder(RawSocket::Plain{}, port_, "127.0.0.1");
  ASSERT_TRUE(Eventually([&] { return Connections() == 1; }));
  // Refused connections that say nothing, more than are told at once.
  std::vector<std::unique_ptr<RawSocket>> silent;
  for (int i = 0; i < 80; ++i)
    silent.push_back(std::make_unique<RawSocket>(RawSocket::Plain{}, port_, "127.0.0.1"));
  const testing::TlsReply late = testing::TlsGet(port_, Url("/"));
  EXPECT_EQ(late.http.status, 503);
  EXPECT_EQ(late.http.body,
            "Hay demasiadas conexiones desde esta dirección; pruebe en un momento.\n");
  for (int i = 0; i < 70; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(testing::TlsGet(port_, Url("/")).http.status, 503);
  }
}

}  // namespace
}  // namespace zolan::serve::serve_test
