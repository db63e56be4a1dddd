// The server with real sessions: the suite's built programs on their own
// pseudo-terminals, clients over the loopback.
#include "zolan/serve/server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "kit/testing/headless.h"
#include "zolan/serve/tests/client.h"

namespace zolan::serve {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpGet;
using testing::RawSocket;
using testing::WsClient;

const std::string kToken = "0123456789abcdef0123456789abcdef";

// Processes whose current directory is `folder` or below it.
int ProcessesIn(const fs::path& folder) {
  // Counts through /proc: each process there is a directory named by its number, and its cwd link
  // names the directory it is in. A process that ends during the walk, or whose link may not be
  // read, fails with link_ec and is not counted.
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_ec;
    const fs::path cwd = fs::read_symlink(e.path() / "cwd", link_ec);
    // rfind with position 0 tests only the start of the text, so it is a prefix match. A directory
    // already removed still matches, since the kernel only appends a mark to the end of its path.
    if (!link_ec && cwd.string().rfind(folder.string(), 0) == 0) ++n;
  }
  return n;
}

// The condition is tested before the clock, so it is tried at least once, and once more after the
// last sleep. The timeout does not interrupt a call to p: one that blocks can make the wait
// longer.
template <typename Pred>
bool Eventually(Pred p, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!p()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Past the presentation program to the launcher's menu.
bool ToMainMenu(WsClient& c) {
  // One space is sent for each 300 ms without the menu, so with 40 tries this gives up after about
  // 12 seconds. A failed send ends it at once, as the connection is gone.
  for (int i = 0; i < 40; ++i) {
    if (c.WaitFor("MAIN MENU", 300ms)) return true;
    if (!c.Send(" ")) return false;
  }
  return false;
}

class ServeTest : public ::testing::Test {
 protected:
  // The options are taken by value because host and port are overwritten here: a test may choose
  // everything but those. Call it once per server; a second server needs the steps at the end of
  // ShellOnlyWhenAllowed.
  void Start(ServeOptions o = {}, bool keep_folders = false) {
    ::setenv("ZOLAN_TIME_SCALE", "0", 1);
    o.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, which is read back from the endpoint once the
    // server listens.
    o.port = 0;
    // The path must be canonical: ProcessesIn compares it as text with the links in /proc, which
    // hold resolved paths. Through a symbolic link nothing would match, and the checks for
    // leftover processes would pass for the wrong reason.
    folder_ = fs::canonical(dir_.path()) / "sesiones";
    fs::create_directory(folder_);
    const char* suite = std::getenv("ZOLAN_SUITE_DIR");
    server_ = std::make_unique<Server>(io_, o, suite ? suite : ".", folder_.string(), kToken,
                                       keep_folders);
    ASSERT_EQ(server_->Start(), "");
    port_ = server_->endpoint().port();
    // From here on the server lives on this thread; the tests reach it through OnServer or over
    // the network.
    thread_ = std::thread([this] { io_.run(); });
  }

  void TearDown() override {
    // There is no server when a test never started one, or has already torn it down itself and
    // reset the pointer.
    if (!server_) return;
    // Stop works on the session map and the timers, so it is posted to their thread instead of
    // being called here. The join returns once the server has stopped the io_context.
    boost::asio::post(io_, [this] { server_->Stop(); });
    thread_.join();
    // Whatever a session started is gone with it.
    EXPECT_EQ(ProcessesIn(folder_), 0);
  }

  // Runs f on the server's thread and hands its result back through a promise. The caller blocks
  // until the value is there, so capturing locals by reference is fine. It needs a running
  // io_context, and would wait for itself if called from the server's own thread.
  template <typename F>
  auto OnServer(F f) {
    std::promise<decltype(f())> p;
    boost::asio::post(io_, [&] { p.set_value(f()); });
    return p.get_future().get();
  }
  size_t Sessions() {
    return OnServer([this] { return server_->SessionCount(); });
  }
  size_t Burying() {
    return OnServer([this] { return server_->BuryingCount(); });
  }
  fs::path FolderOf(const WsClient& c) const { return folder_ / ("sesion-" + c.session()); }
  std::string Url(const std::string& path) const { return path + "?token=" + kToken; }

  kit::testing::TempDir dir_;
  fs::path folder_;
  // Declared before server_, which holds a reference to it: members are destroyed in reverse
  // order, so the server goes first.
  boost::asio::io_context io_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  unsigned short port_ = 0;
};

TEST_F(ServeTest, EveryRequestNeedsTheToken) {
  Start();
  // The token has to match whole: one character short, one too many or the right value under
  // another name all give 403. The paths without it give 403 as well, whether they exist or not,
  // so the answer tells nothing about them. Only with the token do 404 and 405 appear.
  struct Case {
    std::string target, method;
    int status;
  } cases[] = {
      {"/", "GET", 403},
      {"/xterm.js", "GET", 403},
      {"/?token=", "GET", 403},
      {"/?token=" + kToken.substr(1), "GET", 403},
      {"/?token=" + kToken + "0", "GET", 403},
      {"/?clave=" + kToken, "GET", 403},
      {"/ws", "GET", 403},
      {"/files/x/y", "GET", 403},
      {"/nada?token=" + kToken, "GET", 404},
      {"/?token=" + kToken, "POST", 405},
      {"/?token=" + kToken, "HEAD", 200},
      {"/xterm.js?token=" + kToken, "GET", 200},
      {"/app.js?token=" + kToken, "GET", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const testing::HttpReply r = HttpGet(port_, c.target, c.method);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(r.body, "");
    }
  }
  const testing::HttpReply page = HttpGet(port_, Url("/"));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("xterm.js?token=" + kToken), std::string::npos);
  EXPECT_EQ(page.body.find("http"), std::string::npos) << "the page loads nothing from elsewhere";
  // A WebSocket without the token, or opened by a page of another site, is
  // refused before any session exists.
  WsClient no_token(port_, "");
  EXPECT_FALSE(no_token.open());
  // The token is right in both of these, so it is the Origin alone that is refused: first another
  // host, then the right host with a port that does not fit.
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: http://otro.example\r\n").upgraded());
  EXPECT_FALSE(RawSocket(port_, kToken, "Origin: http://127.0.0.1:1\r\n").upgraded());
  EXPECT_EQ(Sessions(), 0u);
  EXPECT_TRUE(RawSocket(port_, kToken, "Origin: http://127.0.0.1\r\n").upgraded());
}

// Past a bound of open connections that send nothing, new ones are turned
// away at once; the server serves again once those are gone.
TEST_F(ServeTest, IdleConnectionsAreBounded) {
  Start();
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> idle;
  // The connections are made and then left silent, which uses up all 64 places.
  for (size_t i = 0; i < kMaxConnections; ++i) {
    idle.emplace_back(io);
    idle.back().connect({boost::asio::ip::make_address("127.0.0.1"), port_});
  }
  // A connect can succeed in the kernel before the server has accepted it, so the bound may take a
  // moment to show; hence the retries.
  EXPECT_TRUE(Eventually([&] { return HttpGet(port_, Url("/")).status == 0; }));
  idle.clear();
  EXPECT_TRUE(Eventually([&] { return HttpGet(port_, Url("/")).status == 200; }));
}

TEST_F(ServeTest, DownloadGivesOnlyTheSessionsOwnFiles) {
  Start();
  WsClient c(port_, kToken);
  ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
  const fs::path mine = FolderOf(c);
  std::string data(256, '\0');
  // Each of the 256 byte values appears once, from 255 down to 0. Any change of encoding or line
  // ends on the way, or a cut at the zero byte, would show in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(255 - i);
  std::ofstream(mine / "DATOS", std::ios::binary) << data;
  // This lies two levels above the session folder, where "../../secreto" would lead if it were
  // followed.
  std::ofstream(dir_.path() / "secreto") << "no es de la sesión";
  fs::create_directory(mine / "sub");
  std::ofstream(mine / "sub" / "x") << "dentro de una carpeta";
  // The link has a harmless name and sits in the session's own folder, so checking the name for
  // dots and slashes is not enough to refuse it.
  fs::create_symlink(dir_.path() / "secreto", mine / "enlace");
  ASSERT_TRUE(c.WaitMessage("\"DATOS\""));
  const std::string& listed = c.messages().back();
  for (const char* hidden : {"enlace", "zolan.ini", "voxmar", "\"sub\""})
    EXPECT_EQ(listed.find(hidden), std::string::npos) << hidden << " in " << listed;

  const testing::HttpReply got = HttpGet(port_, Url("/files/" + c.session() + "/DATOS"));
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, data);
  EXPECT_EQ(got.content_type, "application/octet-stream");
  EXPECT_NE(got.disposition.find("attachment; filename=\"DATOS\""), std::string::npos);

  // The names climb out with plain and encoded separators, go through the link, reach into a
  // subfolder, ask for the programs' own files, or carry a zero byte or a broken escape. All get
  // the same 404, so the reply does not tell a hidden file from a missing one.
  for (const std::string name :
       {"..%2Fsecreto", "%2e%2e%2f%2e%2e%2fsecreto", "../../secreto", "..%5Csecreto", "enlace",
        "zolan.ini", "voxmar", "sub%2Fx", "sub", "..", ".", "%00DATOS", "DATOS%00", "%zz", ""}) {
    SCOPED_TRACE(name);
    const testing::HttpReply r = HttpGet(port_, Url("/files/" + c.session() + "/" + name));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("no es de la sesión"), std::string::npos);
  }
  // Another session's name, or none, finds nothing.
  EXPECT_EQ(HttpGet(port_, Url("/files/0000000000000000/DATOS")).status, 404);
  EXPECT_EQ(HttpGet(port_, Url("/files//DATOS")).status, 404);
}

// The KARVON generator's data file dialog, with a name that tries to
// leave the session folder: the program refuses it with a DOS error and
// nothing is written outside.
TEST_F(ServeTest, TypedDataFileNameStaysInTheSessionFolder) {
  Start();
  // The run sees its folder as C:\EQUIPOS, alone on its disk.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\..\\..\\fuera", "Código :3"},  // above the root: path not found
      {"\\EQUIPOS\\..\\..\\fuera", "Código :3"},
      {"..\\fuera", "Código :5"},  // beside C:\EQUIPOS: access denied
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    WsClient c(port_, kToken);
    ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
    ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
    // Each step is the keys to send and the text that must appear before the next keys go out.
    // Without that wait, keys could land in the wrong question.
    const std::pair<const char*, const char*> steps[] = {
        {"k", "KARVON 5913  UHF 400-512 Mhz"},
        {"\r", "CUANTOS CANALES"},
        {"1\r", "Separación mín. entre Canales"},
        {"\r", "Son estos datos correctos"},
        {"s", "SIMPLEX  presione <S>"},
        {"s", "FREQ.DE OPERACION CH1"},
        {"450000\r", "Frec. de RX = 450.0000 Mhz"},
        {"\r", "Desea crear un archivo"},
        {"s", "Ingrese el nombre del archivo"},
    };
    for (const auto& [keys, shows] : steps) {
      ASSERT_TRUE(c.Send(keys));
      ASSERT_TRUE(c.WaitFor(shows)) << shows << "\n" << c.ScreenText();
    }
    ASSERT_TRUE(c.Send(name + "\r"));
    ASSERT_TRUE(c.WaitFor("Es un nuevo archivo"));
    ASSERT_TRUE(c.Send("s"));
    ASSERT_TRUE(c.WaitFor("presione < S >"));
    ASSERT_TRUE(c.Send("s"));
    EXPECT_TRUE(c.WaitFor("E R R O R")) << c.ScreenText();
    EXPECT_TRUE(c.WaitFor(code)) << c.ScreenText();
    for (const fs::path& p : {dir_.path() / "fuera", folder_ / "fuera", fs::path("/fuera"),
                              dir_.path().parent_path() / "fuera"})
      EXPECT_FALSE(fs::exists(p)) << p;
    c.Close();
  }
}

TEST_F(ServeTest, BrokenClientsLeaveTheOtherSessionsAlone) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();

  {
    SCOPED_TRACE("a message over the bound");
    WsClient big(port_, kToken);
    ASSERT_TRUE(big.WaitMessage("\"type\":\"hello\""));
    // One byte over the bound: 16 * 1024 + 1 = 16385.
    big.Send(std::string(kMaxMessage + 1, 'x'));
    EXPECT_TRUE(big.WaitClosed());
  }
  using testing::ClientFrame;
  // Each frame breaks one rule of the WebSocket protocol or the size bound. Clients must mask,
  // opcode 3 is reserved, text (opcode 1) must be UTF-8, and a control frame such as a ping
  // (opcode 9) carries at most 125 bytes, not 200. The terabyte is only claimed in the header and
  // no data follows, so the server has to refuse on the length alone.
  const struct {
    const char* what;
    std::string bytes;
  } frames[] = {
      {"unmasked", ClientFrame(2, "m", false)},
      {"unknown opcode", ClientFrame(3, "m")},
      {"text that is not UTF-8", ClientFrame(1, "\xff\xfe")},
      {"a length of a terabyte", ClientFrame(2, "", true, 1ull << 40)},
      {"a control frame too long", ClientFrame(9, std::string(200, 'p'))},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(f.bytes);
    EXPECT_TRUE(s.ClosedByServer());
  }
  // A masked frame of 100 bytes has 2 bytes of header, 4 of mask and then the data. The cuts fall
  // inside the header, after it, after the mask, and 14 bytes into the data.
  for (int cut : {1, 2, 6, 20}) {
    SCOPED_TRACE("gone after " + std::to_string(cut) + " bytes of a frame");
    RawSocket s(port_, kToken);
    ASSERT_TRUE(s.upgraded());
    s.Write(ClientFrame(2, std::string(100, 'k')).substr(0, cut));
    // Gives the partial frame time to arrive and be read before the connection drops.
    std::this_thread::sleep_for(50ms);
    s.Drop();
  }
  // Both counts matter: a session leaves the list before its processes are all gone, and those
  // would upset the comparison that follows.
  EXPECT_TRUE(Eventually([&] { return Sessions() == 1 && Burying() == 0; }));
  // With only the first session left, every process under the common folder must be in its own.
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
  EXPECT_TRUE(c.WaitMessage("demasiadas sesiones"));
  EXPECT_TRUE(c.WaitClosed());
  EXPECT_EQ(c.session(), "");
  a.Close();
  // Closing only begins the end of a session. Its place is free once the server has removed it,
  // and a client arriving earlier would be turned away like the third one.
  ASSERT_TRUE(Eventually([&] { return Sessions() == 1; }));
  WsClient d(port_, kToken);
  EXPECT_TRUE(d.WaitMessage("\"type\":\"hello\""));
  EXPECT_TRUE(ToMainMenu(b)) << b.ScreenText();
}

TEST_F(ServeTest, ClosingTheTabEndsItsProgramsAndFolder) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
  // The mark keeps a tone from before the key press from being taken for one of the newly started
  // programs.
  const size_t before = a.messages().size();
  ASSERT_TRUE(a.Send("m"));  // the launcher, the family menu and its presentation
  ASSERT_TRUE(a.WaitFor("Presione <SPACE>"));
  // The programs the launcher starts sound on the page too.
  EXPECT_TRUE(a.WaitMessage("[\"s\",", 5s, before)) << "no tone";
  const fs::path mine = FolderOf(a);
  // At least the launcher and the program it has just started, so the check below covers children
  // and not only the session's first process.
  EXPECT_GE(ProcessesIn(mine), 2);
  a.Close();
  EXPECT_TRUE(Eventually([&] { return ProcessesIn(mine) == 0 && !fs::exists(mine); }));
}

TEST_F(ServeTest, AnIdleSessionEnds) {
  ServeOptions o;
  // Short enough to wait for; the default is 30 minutes.
  o.idle_timeout = 1s;
  Start(o);
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  EXPECT_TRUE(a.WaitMessage("inactividad", 10s));
  EXPECT_TRUE(a.WaitClosed());
}

// The launcher's "Shell al DOS": barred unless the server allows it (the
// client here is on the loopback).
TEST_F(ServeTest, ShellOnlyWhenAllowed) {
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow ? "allowed" : "barred");
    ServeOptions o;
    o.allow_shell = allow;
    Start(o);
    {
      WsClient a(port_, kToken);
      ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
      ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
      ASSERT_TRUE(a.Send("o"));
      // Barred, the shell fails to start and the version screen is back.
      const char* next = allow ? "para volver al programa" : "VOXMAR - Versión 1.01";
      ASSERT_TRUE(a.WaitFor(next)) << a.ScreenText();
      // The terminal echoes the typed line, so the sum is what tells the cases apart: "dentro-42"
      // appears only if a shell has worked out 6*7.
      ASSERT_TRUE(a.Send("echo dentro-$((6*7))\r"));
      // When barred, the whole wait is spent proving that nothing comes, so it is kept to 1
      // second.
      EXPECT_EQ(a.WaitFor("dentro-42", allow ? 10s : 1s), allow) << a.ScreenText();
    }
    // The fixture holds one server at a time, so the first is put away by hand, after its client
    // has gone out of scope. Resetting the pointer also makes the fixture's own TearDown do
    // nothing after the last round.
    TearDown();
    server_.reset();
    // A stopped io_context returns from run at once until it is restarted; without this the second
    // server would never serve.
    io_.restart();
    fs::remove_all(folder_);
  }
}

}  // namespace
}  // namespace zolan::serve
