// The server with real sessions: the suite's built programs on their own
// pseudo-terminals, clients over the loopback.
#include "serve/server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "kit/core/dospath.h"
#include "kit/testing/headless.h"
#include "serve/tests/client.h"
#include "serve/tls.h"
#include "serve/web.h"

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
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_ec;
    const fs::path cwd = fs::read_symlink(e.path() / "cwd", link_ec);
    if (!link_ec && cwd.string().rfind(folder.string(), 0) == 0) ++n;
  }
  return n;
}

template <typename Pred>
bool Eventually(Pred p, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!p()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

WsClient::Open WithoutOpen() {
  WsClient::Open how;
  how.send_open = false;
  return how;
}
WsClient::Open WithCookie(const std::string& cookie) {
  WsClient::Open how;
  how.cookie = cookie;
  return how;
}
WsClient::Open WithShellKey(const std::string& key) {
  WsClient::Open how;
  how.shell_key = key;
  return how;
}

// Past the presentation program to the launcher's menu.
bool ToMainMenu(WsClient& c) {
  for (int i = 0; i < 40; ++i) {
    if (c.WaitFor("MAIN MENU", 300ms)) return true;
    if (!c.Send(" ")) return false;
  }
  return false;
}

class ServeTest : public ::testing::Test {
 protected:
  void Start(ServeOptions o = {}, bool keep_folders = false, Limits limits = {},
             std::string shell_key = {}, std::shared_ptr<boost::asio::ssl::context> tls = nullptr) {
    ::setenv("ZOLAN_TIME_SCALE", "0", 1);
    o.host = "127.0.0.1";
    o.port = next_port_;
    folder_ = fs::canonical(dir_.path()) / "sesiones";
    fs::create_directory(folder_);
    const char* suite = std::getenv("ZOLAN_SUITE_DIR");
    ServerSetup setup;
    setup.suite_dir = suite ? suite : ".";
    setup.folder = folder_.string();
    setup.token = kToken;
    setup.shell_key = std::move(shell_key);
    setup.keep_folders = keep_folders;
    setup.limits = limits;
    const bool setup_tls = tls != nullptr;
    setup.tls = std::move(tls);
    // A new io_context for each server: what the last one left queued is
    // never run against a server that is gone.
    server_.reset();
    io_ = std::make_unique<boost::asio::io_context>();
    server_ = std::make_unique<Server>(*io_, o, std::move(setup));
    ASSERT_EQ(server_->Start(), "");
    port_ = server_->endpoint().port();
    thread_ = std::thread([this] { io_->run(); });
    if (!setup_tls) {
      // The pass a browser gets on its first visit.
      const testing::HttpReply first = HttpGet(port_, Url("/"));
      pass_ = first.set_cookie.substr(0, first.set_cookie.find(';'));
      ASSERT_NE(pass_.find("zolan_" + std::to_string(port_) + "="), std::string::npos)
          << first.set_cookie;
    }
  }

  void TearDown() override {
    if (!server_) return;
    if (thread_.joinable()) {
      boost::asio::post(*io_, [this] { server_->Stop(); });
      thread_.join();
    }
    // Whatever a session started is gone with it.
    EXPECT_EQ(ProcessesIn(folder_), 0);
  }

  template <typename F>
  auto OnServer(F f) {
    std::promise<decltype(f())> p;
    boost::asio::post(*io_, [&] { p.set_value(f()); });
    return p.get_future().get();
  }
  size_t Sessions() {
    return OnServer([this] { return server_->SessionCount(); });
  }
  size_t Burying() {
    return OnServer([this] { return server_->BuryingCount(); });
  }
  size_t Connections() {
    return OnServer([this] { return server_->ConnectionCount(); });
  }
  fs::path FolderOf(const WsClient& c) const { return folder_ / ("sesion-" + c.session()); }
  std::string Url(const std::string& path) const { return path + "?token=" + kToken; }
  // The Cookie header of a browser that visited once; its pair alone.
  std::string Cookie() const { return "Cookie: " + pass_ + "\r\n"; }
  const std::string& Pass() const { return pass_; }

  kit::testing::TempDir dir_;
  fs::path folder_;
  std::unique_ptr<boost::asio::io_context> io_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  unsigned short port_ = 0;
  unsigned short next_port_ = 0;  // the next Start's: 0, any free one
  std::string pass_;
};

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

TEST_F(ServeTest, DownloadGivesOnlyTheSessionsOwnFiles) {
  Start();
  WsClient c(port_, kToken);
  ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
  const fs::path mine = FolderOf(c);
  std::string data(256, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(255 - i);
  std::ofstream(mine / "DATOS", std::ios::binary) << data;
  std::ofstream(dir_.path() / "secreto") << "no es de la sesión";
  fs::create_directory(mine / "sub");
  std::ofstream(mine / "sub" / "x") << "dentro de una carpeta";
  std::ofstream(mine / ".DATOS.w0oagT") << "a medio escribir";
  fs::create_symlink(dir_.path() / "secreto", mine / "enlace");
  // A sibling folder whose name starts with the session's own.
  const fs::path sibling = mine.string() + "-otra";
  fs::create_directory(sibling);
  std::ofstream(sibling / "ajeno") << "no es de la sesión";
  fs::create_symlink(sibling / "ajeno", mine / "vecino");
  fs::create_symlink(sibling, mine / "carpeta-vecina");
  ASSERT_TRUE(c.WaitMessage("\"DATOS\""));
  const std::string& listed = c.messages().back();
  for (const char* hidden : {"enlace", "zolan.ini", "voxmar", "\"sub\"", "w0oagT", "vecin"})
    EXPECT_EQ(listed.find(hidden), std::string::npos) << hidden << " in " << listed;

  const testing::HttpReply got = HttpGet(port_, Url("/files/" + c.session() + "/DATOS"));
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, data);
  EXPECT_EQ(got.content_type, "application/octet-stream");
  EXPECT_NE(got.disposition.find("attachment; filename=\"DATOS\""), std::string::npos);
  EXPECT_EQ(HttpGet(port_, "/files/" + c.session() + "/DATOS", "GET", Cookie()).body, data);

  const std::string climb = "..%2F" + PercentEncode(sibling.filename().string()) + "%2Fajeno";
  for (const std::string name :
       {"..%2Fsecreto", "%2e%2e%2f%2e%2e%2fsecreto", "../../secreto", "..%5Csecreto", "enlace",
        "zolan.ini", "voxmar", "sub%2Fx", "sub", "..", ".", "%00DATOS", "DATOS%00", "%zz", "",
        ".DATOS.w0oagT", "vecino", "carpeta-vecina%2Fajeno", climb.c_str()}) {
    SCOPED_TRACE(name);
    const testing::HttpReply r = HttpGet(port_, Url("/files/" + c.session() + "/" + name));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("no es de la sesión"), std::string::npos);
  }
  // Another session's name, or none, finds nothing.
  EXPECT_EQ(HttpGet(port_, Url("/files/0000000000000000/DATOS")).status, 404);
  EXPECT_EQ(HttpGet(port_, Url("/files//DATOS")).status, 404);
}

// The list follows the folder as files are closed, renamed into place or
// removed; a file still open for writing is not in it.
TEST_F(ServeTest, TheFileListShowsWholeFilesOnly) {
  Start();
  WsClient c(port_, kToken);
  ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
  const fs::path mine = FolderOf(c);
  auto last_list = [&] {
    for (auto m = c.messages().rbegin(); m != c.messages().rend(); ++m)
      if (m->find("\"type\":\"files\"") != std::string::npos) return *m;
    return std::string();
  };
  {
    std::ofstream growing(mine / "GRANDE");
    growing << std::string(5000, 'x') << std::flush;
    std::ofstream(mine / "CHICO") << "listo";
    ASSERT_TRUE(c.WaitMessage("\"CHICO\""));
    EXPECT_EQ(last_list().find("GRANDE"), std::string::npos)
        << ::testing::PrintToString(c.messages());
    growing << "fin";
  }
  ASSERT_TRUE(c.WaitMessage(R"({"name":"GRANDE","size":5003})"));
  // Written aside and renamed into place, as the generator does.
  std::ofstream(mine / ".NUEVO.aB12cd") << "registro";
  fs::rename(mine / ".NUEVO.aB12cd", mine / "NUEVO");
  ASSERT_TRUE(c.WaitMessage("\"NUEVO\""));
  fs::remove(mine / "CHICO");
  ASSERT_TRUE(c.WaitMessage(
      R"({"type":"files","files":[{"name":"GRANDE","size":5003},{"name":"NUEVO","size":8}]})"));
  for (const std::string& m : c.messages()) EXPECT_EQ(m.find("aB12cd"), std::string::npos) << m;
}

// The KARVON generator's data file dialog, with a name that tries to
// leave the session folder, or to take a marker's place: the program
// refuses it with a DOS error and nothing is written.
TEST_F(ServeTest, TypedDataFileNameStaysInTheSessionFolder) {
  Start();
  // The run sees its folder as C:\EQUIPOS, alone on its disk.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\..\\..\\fuera", "Código :3"},  // above the root: path not found
      {"\\EQUIPOS\\..\\..\\fuera", "Código :3"},
      {"..\\fuera", "Código :5"},  // beside C:\EQUIPOS: access denied
      {"zolan.ini", "Código :5"},  // the markers are not data files, in any case
      {"ZoLaN.InI", "Código :5"},
      {"\\EQUIPOS\\KARVON.INI", "Código :5"},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    WsClient c(port_, kToken);
    ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
    ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
    const fs::path marker = FolderOf(c) / "zolan.ini";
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
    // The launcher's marker is still its own 256-byte record.
    std::ifstream in(marker, std::ios::binary);
    std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(record.size(), 256u);
    EXPECT_EQ(record.substr(0, 6),
              "\x05"
              "ESTOY");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FolderOf(c)))
      names.push_back(kit::Lower(e.path().filename().string()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "zolan.ini"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "karvon.ini"), 1);
    c.Close();
  }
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

TEST_F(ServeTest, ClosingTheTabEndsItsProgramsAndFolder) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
  const size_t before = a.messages().size();
  ASSERT_TRUE(a.Send("m"));  // the launcher, the family menu and its presentation
  ASSERT_TRUE(a.WaitFor("Presione <SPACE>"));
  // The programs the launcher starts sound on the page too.
  EXPECT_TRUE(a.WaitMessage("[\"s\",", 5s, before)) << "no tone";
  const fs::path mine = FolderOf(a);
  EXPECT_GE(ProcessesIn(mine), 2);
  a.Close();
  EXPECT_TRUE(Eventually([&] { return ProcessesIn(mine) == 0 && !fs::exists(mine); }));
}

// Where folders are kept, a browser finds the files of its earlier tabs,
// after a restart too, and downloads them; another browser does not.
TEST_F(ServeTest, EarlierSessionsFilesOutliveARestart) {
  Start({}, true);
  const std::string mine = Cookie();
  std::string id;
  {
    WsClient a(port_, "", WithCookie(Pass()));
    ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
    id = a.session();
    std::ofstream(FolderOf(a) / "DATOS") << "canal 1";
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0; }));
  TearDown();
  next_port_ = port_;  // the pass is this server's: its port
  Start({}, true);
  ASSERT_NE(Cookie(), mine);  // a browser of its own

  WsClient again(port_, "", WithCookie(mine.substr(8, mine.size() - 10)));
  ASSERT_TRUE(again.WaitMessage(R"({"type":"earlier","sessions":[{"session":")" + id +
                                R"(","files":[{"name":"DATOS","size":7}]}]})"));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", mine).body, "canal 1");
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).status, 404);
  EXPECT_EQ(HttpGet(port_, Url("/files/" + id + "/DATOS")).status, 404);
  WsClient other(port_, "", WithCookie(Pass()));
  ASSERT_TRUE(other.WaitMessage("\"type\":\"hello\""));
  other.WaitFor("no such text", 300ms);
  for (const std::string& m : other.messages())
    EXPECT_EQ(m.find("earlier"), std::string::npos) << m;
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

// Where folders are kept (--folder), a tab that leaves nothing of the
// technician's leaves no folder either: tabs opened and closed by the
// hundred cannot fill the disk's entries.
TEST_F(ServeTest, KeptFoldersGoWhenTheyHoldNothing) {
  ServeOptions o;
  o.max_sessions = 40;
  Start(o, true);
  std::vector<std::unique_ptr<WsClient>> tabs;
  for (int i = 0; i < 30; ++i) {
    tabs.push_back(std::make_unique<WsClient>(port_, kToken));
    ASSERT_TRUE(tabs.back()->WaitMessage("\"type\":\"hello\"")) << i;
  }
  std::ofstream(FolderOf(*tabs[0]) / "DATOS") << "canal 1";
  std::ofstream(FolderOf(*tabs[1]) / ".DATOS.w0oagT") << "a medias";
  fs::create_directory(FolderOf(*tabs[2]) / "SUB");
  std::vector<fs::path> folders;
  for (auto& t : tabs) {
    folders.push_back(FolderOf(*t));
    t->Close();
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0 && Burying() == 0; }));
  EXPECT_TRUE(fs::exists(folders[0] / "DATOS"));
  EXPECT_TRUE(fs::exists(folders[2] / "SUB"));
  EXPECT_FALSE(fs::exists(folders[1]));
  for (size_t i = 3; i < folders.size(); ++i) EXPECT_FALSE(fs::exists(folders[i])) << i;
}

// A run that ended leaves the tab: its files are still there to take, and
// the launcher can be started again in the same folder.
TEST_F(ServeTest, FilesOutliveTheRunUntilTheTabCloses) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
  const std::string id = a.session();
  const fs::path mine = FolderOf(a);
  std::ofstream(mine / "DATOS") << "canal 1";
  ASSERT_TRUE(a.WaitMessage("\"DATOS\""));
  ASSERT_TRUE(a.Send("f"));
  ASSERT_TRUE(a.WaitFor("Está seguro"));
  ASSERT_TRUE(a.Send("s"));
  ASSERT_TRUE(a.WaitMessage(R"({"type":"end","reason":"La sesión terminó."})"));
  EXPECT_TRUE(Eventually([&] { return ProcessesIn(mine) == 0; }));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).body, "canal 1");
  EXPECT_EQ(Sessions(), 1u);

  const size_t before = a.messages().size();
  ASSERT_TRUE(a.SendText(R"({"type":"restart"})"));
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\"", 15s, before));
  EXPECT_EQ(a.session(), id);
  EXPECT_TRUE(ToMainMenu(a)) << a.ScreenText();
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).body, "canal 1");
  a.Close();
  EXPECT_TRUE(Eventually([&] { return !fs::exists(mine); }));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).status, 404);
}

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

// HTTPS with a certificate of the server's own: the client sees the
// certificate whose fingerprint the server tells, the cookie is a __Host-
// one marked Secure, a console runs as over plain HTTP, and plain HTTP is
// sent to HTTPS.
TEST_F(ServeTest, TlsWithItsOwnCertificate) {
  const fs::path cert = dir_.path() / "config" / "cert.pem";
  const fs::path key = dir_.path() / "config" / "key.pem";
  ASSERT_EQ(MakeSelfSigned(cert, key, {"taller", "127.0.0.1"}), "");
  for (const fs::path& f : {cert, key})
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << f;
  const std::string fingerprint = CertificateFingerprint(cert);
  ASSERT_EQ(fingerprint.size(), 32u * 3 - 1);
  std::string why;
  auto ctx = ServerTlsContext(cert, key, why);
  ASSERT_TRUE(ctx) << why;
  Start({}, false, {}, {}, ctx);

  const testing::TlsReply first = testing::TlsGet(port_, Url("/"));
  EXPECT_EQ(first.fingerprint, fingerprint);
  EXPECT_EQ(first.http.status, 303);
  const std::string name = "__Host-zolan_" + std::to_string(port_) + "=";
  ASSERT_EQ(first.http.set_cookie.rfind(name, 0), 0u) << first.http.set_cookie;
  EXPECT_NE(first.http.set_cookie.find("; Path=/; Secure"), std::string::npos);
  const std::string cookie =
      "Cookie: " + first.http.set_cookie.substr(0, first.http.set_cookie.find(';')) + "\r\n";
  EXPECT_EQ(testing::TlsGet(port_, "/", cookie).http.status, 200);
  // http:// typed to the HTTPS port: the same address over HTTPS, for this
  // server's names only.
  const std::string here = "127.0.0.1:" + std::to_string(port_);
  const testing::HttpReply plain = HttpGet(port_, "/app.js", "GET", cookie);
  EXPECT_EQ(plain.status, 301);
  EXPECT_EQ(plain.location, "https://" + here + "/app.js");
  EXPECT_EQ(plain.body, "Este servidor usa HTTPS: https://" + here + "/app.js\n");
  EXPECT_EQ(
      HttpGet(port_, "/", "GET", "Host: otro.example:" + std::to_string(port_) + "\r\n").status,
      421);

  testing::TlsConsole c(port_, kToken);
  ASSERT_TRUE(c.open());
  EXPECT_EQ(c.fingerprint(), fingerprint);
  bool menu = false;
  for (int i = 0; i < 40 && !menu; ++i) {
    menu = c.WaitFor("MAIN MENU", 300ms);
    if (!menu) c.Send(" ");
  }
  EXPECT_TRUE(menu);
  ASSERT_FALSE(c.messages().empty());
  EXPECT_NE(c.messages().front().find("\"type\":\"hello\""), std::string::npos);
}

// A certificate and key the server cannot use are refused in its own
// words: a key of another certificate, a key others can read, files that
// are not there or not PEM.
TEST(ServeTls, RefusesKeysItShouldNotUse) {
  kit::testing::TempDir dir;
  const std::string a_cert = dir.path() / "a.pem", a_key = dir.path() / "a.key";
  const std::string b_cert = dir.path() / "b.pem", b_key = dir.path() / "b.key";
  ASSERT_EQ(MakeSelfSigned(a_cert, a_key, {"a"}), "");
  ASSERT_EQ(MakeSelfSigned(b_cert, b_key, {"b"}), "");
  const std::string shared_key = dir.path() / "shared.key";
  fs::copy_file(a_key, shared_key);
  fs::permissions(shared_key, fs::perms::others_read, fs::perm_options::add);
  const std::string group_key = dir.path() / "group.key";
  fs::copy_file(a_key, group_key);
  fs::permissions(group_key, fs::perms::group_read, fs::perm_options::add);
  const struct {
    std::string cert, key, why;
  } cases[] = {
      {a_cert, b_key, b_key + ": no es la clave de " + a_cert},
      {a_cert, shared_key,
       shared_key + ": la clave privada la pueden leer o cambiar otros (chmod 600)"},
      {a_cert, a_cert, a_cert + ": no es una clave privada PEM que se pueda usar"},
      {a_key, a_key, a_key + ": no es un certificado PEM que se pueda usar"},
      {a_cert, a_key + "x", a_key + "x: no existe"},
      {a_cert, group_key, ""},  // shared with the key's group, as the ssl-cert group does
      {a_cert, a_key, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert + " " + c.key);
    std::string why;
    const auto ctx = ServerTlsContext(c.cert, c.key, why);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(ctx != nullptr, c.why.empty());
  }
}

// Our own certificate is valid no longer than tablets take, and is made
// anew for a name it lacks or when it nears its end.
TEST(ServeTls, OwnCertificateIsRenewedInTime) {
  kit::testing::TempDir dir;
  const std::string cert = dir.path() / "c.pem", key = dir.path() / "k.pem";
  ASSERT_EQ(MakeSelfSigned(cert, key, {"taller", "127.0.0.1", "::1"}), "");
  const int64_t now = std::time(nullptr);
  constexpr int64_t kDay = 24 * 3600;
  const struct {
    std::vector<std::string> names;
    int64_t at;
    std::string why;
  } cases[] = {
      {{"taller", "127.0.0.1", "::1"}, now, ""},
      {{"TALLER"}, now, ""},
      {{"otro"}, now, "no nombra a otro"},
      {{"10.0.0.9"}, now, "no nombra a 10.0.0.9"},
      {{}, now + 790 * kDay, ""},
      {{}, now + 800 * kDay, "vence en menos de 30 días"},
      {{}, now + 900 * kDay, "vence en menos de 30 días"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(OwnCertificateStale(cert, c.names, c.at), c.why);
  }
  EXPECT_EQ(OwnCertificateStale(key, {}, now), "no se puede leer");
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
  limits.close_time = 300ms;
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

// `zolan serve` itself: it says where it listens and who can reach it,
// refuses the shell to a server run as root, and ends on a signal sent to
// it (exit 0).
struct CommandRun {
  int status = -1;
  std::string out, err;
};
// `nofile`: the descriptors it may open (0: as this process).
CommandRun ServeCommand(const std::vector<std::string>& options, bool stop_after_start,
                        rlim_t nofile = 0) {
  const char* suite_env = std::getenv("ZOLAN_SUITE_DIR");
  const std::string suite = suite_env ? suite_env : ".";
  std::vector<std::string> args = {suite + "/zolan", "serve", "--suite", suite};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  CommandRun run;
  if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    if (nofile) {
      const rlimit r{nofile, nofile};
      ::setrlimit(RLIMIT_NOFILE, &r);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  auto read_line = [](int fd, std::string& into) {
    for (char c; ::read(fd, &c, 1) == 1;) {
      into.push_back(c);
      if (c == '\n') return true;
    }
    return false;
  };
  if (stop_after_start && read_line(out[0], run.out)) {
    // The last line it writes at start is the sessions'.
    std::string line;
    while (line.find("sesiones") == std::string::npos) {
      line.clear();
      if (!read_line(err[0], line)) break;
      run.err += line;
    }
    ::kill(pid, SIGTERM);
  }
  for (char buf[512];;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    run.out.append(buf, static_cast<size_t>(n));
  }
  for (char buf[512];;) {
    const ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    run.err.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(ServeCommand, SaysWhoCanReachItAndStopsOnASignal) {
  kit::testing::TempDir dir;
  const CommandRun plain = ServeCommand({"--listen", "127.0.0.1:0"}, true);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.rfind("http://127.0.0.1:", 0), 0u) << plain.out;
  EXPECT_NE(plain.out.find("/?token="), std::string::npos);
  EXPECT_NE(plain.err.find("solo desde esta máquina, con HTTP sin cifrar"), std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("\"Shell al DOS\" cerrado"), std::string::npos) << plain.err;
  const CommandRun proxied = ServeCommand(
      {"--listen", "127.0.0.1:0", "--public-url", "https://taller.example/zolan/"}, true);
  EXPECT_NE(proxied.err.find("a través del proxy inverso: https://taller.example/zolan/?token="),
            std::string::npos)
      << proxied.err;

  const std::string config = (dir.path() / "config").string();
  const std::string token = (dir.path() / "etc" / "token").string();
  const CommandRun tls = ServeCommand(
      {"--listen", "127.0.0.1:0", "--tls", "--config", config, "--token-file", token}, true);
  EXPECT_EQ(tls.status, 0) << tls.err;
  EXPECT_EQ(tls.out.rfind("https://127.0.0.1:", 0), 0u) << tls.out;
  const std::string fingerprint = CertificateFingerprint(config + "/cert.pem");
  ASSERT_FALSE(fingerprint.empty()) << tls.err;
  EXPECT_NE(tls.err.find("huella SHA-256 " + fingerprint), std::string::npos) << tls.err;
  std::string why;
  EXPECT_NE(tls.out.find("token=" + LoadOrMakeSecret(token, 16, why) + "\n"), std::string::npos);
  EXPECT_NE(tls.err.find("la clave de acceso está en " + token), std::string::npos);

  // A --host the certificate lacks: made anew, and the new fingerprint told.
  const CommandRun renamed = ServeCommand({"--listen", "127.0.0.1:0", "--tls", "--config", config,
                                           "--token-file", token, "--host", "taller.local"},
                                          true);
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.err.find("no nombra a taller.local: lo hago de nuevo, con otra huella"),
            std::string::npos)
      << renamed.err;
  const std::string renewed = CertificateFingerprint(config + "/cert.pem");
  EXPECT_NE(renewed, fingerprint);
  EXPECT_NE(renamed.err.find("huella SHA-256 " + renewed), std::string::npos) << renamed.err;
  EXPECT_EQ(OwnCertificateStale(config + "/cert.pem", {"taller.local"}, std::time(nullptr)), "");

  // Descriptors short of what the sessions need: said at start, in Spanish.
  const CommandRun few = ServeCommand({"--listen", "127.0.0.1:0", "--sessions", "400"}, true, 256);
  EXPECT_EQ(few.status, 0) << few.err;
  EXPECT_NE(few.err.find("aviso: este proceso puede abrir 256 archivos y --sessions 400 necesita"),
            std::string::npos)
      << few.err;
  EXPECT_EQ(plain.err.find("aviso"), std::string::npos) << plain.err;

  // Beyond the loopback plain HTTP is only on request.
  const CommandRun insecure = ServeCommand({"--listen", "0.0.0.0:0", "--insecure-http"}, true);
  EXPECT_EQ(insecure.status, 0) << insecure.err;
  EXPECT_NE(insecure.err.find("desde toda la red, con HTTP sin cifrar"), std::string::npos)
      << insecure.err;

  const CommandRun shell =
      ServeCommand({"--listen", "127.0.0.1:0", "--allow-shell"}, ::geteuid() != 0);
  if (::geteuid() == 0) {
    EXPECT_EQ(shell.status, 1);
    EXPECT_NE(shell.err.find("--allow-shell no se permite"), std::string::npos) << shell.err;
    EXPECT_EQ(shell.out, "");
  } else {
    EXPECT_EQ(shell.status, 0) << shell.err;
    EXPECT_NE(shell.err.find("clave del shell de esta ejecución: "), std::string::npos);
  }
}

// The secrets kept on disk: made once, mode 0600, read back as they were;
// one others can read is refused.
TEST(ServeSecrets, MadeOnceAndKeptPrivate) {
  kit::testing::TempDir dir;
  const std::string file = (dir.path() / "etc" / "token").string();
  std::string why;
  const std::string made = LoadOrMakeSecret(file, 16, why);
  ASSERT_EQ(made.size(), 32u) << why;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir.path() / "etc").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(LoadOrMakeSecret(file, 16, why), made);
  fs::permissions(file, fs::perms::group_read, fs::perm_options::add);
  EXPECT_EQ(LoadOrMakeSecret(file, 16, why), "");
  EXPECT_NE(why.find("chmod 600"), std::string::npos);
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
}  // namespace zolan::serve
