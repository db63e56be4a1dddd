// How long a session lives: the idle clock, keys and "alive" that keep it,
// and the server stopping.
#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

// The idle clock: a warning first, then the run ends and the tab keeps
// its files; a tab that stays idle as long again is closed.
TEST_F(ServeTest, AnIdleSessionIsWarnedThenEnds) {
  ServeOptions o;
  o.idle_timeout = 2s;
  Start(o);
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  const std::string id = a.session();
  std::ofstream(FolderOf(a) / "DATOS") << "canal 1";
  ASSERT_TRUE(a.WaitMessage(R"({"type":"idle","seconds":1})", 5s));
  ASSERT_TRUE(
      a.WaitMessage(R"({"type":"end","reason":"La sesión se cerró por inactividad."})", 5s));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).body, "canal 1");
  const size_t ended = a.messages().size();
  EXPECT_TRUE(a.WaitMessage(R"("type":"idle")", 5s, ended));
  EXPECT_TRUE(a.WaitClosed(5s));
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0; }));
}

// Keys alone keep a session in use, and so do the page's "alive" messages
// alone (a tab left open on a screen that needs no keys).
TEST_F(ServeTest, ASessionInUseOutlivesItsIdleTimeout) {
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys" : "alive");
    ServeOptions o;
    o.idle_timeout = 2s;
    Start(o);
    {
      WsClient a(port_, kToken);
      ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
      ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
      const auto until = std::chrono::steady_clock::now() + 4500ms;
      while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(keys ? a.Send("\x1b[B") : a.SendText(R"({"type":"alive"})"));
        std::this_thread::sleep_for(400ms);
      }
      a.WaitFor("no such text", 100ms);
      for (const std::string& m : a.messages())
        EXPECT_EQ(m.find("\"type\":\"end\""), std::string::npos) << m;
      EXPECT_EQ(Sessions(), 1u);
    }
    TearDown();
    fs::remove_all(folder_);
  }
}

// A server that stops tells each tab that it, not the run, ended.
TEST_F(ServeTest, StoppingTellsEveryTab) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  boost::asio::post(*io_, [this] { server_->Stop(); });
  EXPECT_TRUE(
      a.WaitMessage(R"({"type":"end","reason":"El servidor se detuvo.","server":"stopped"})", 5s));
}

}  // namespace
}  // namespace zolan::serve::serve_test
