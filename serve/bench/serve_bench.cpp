// `zolan serve` under many consoles at once, as the real program: it runs
// as a child (so its memory and its wake-ups are its own), and a raw
// WebSocket client opens the consoles together, takes each to the
// launcher's menu, then types one Down key every 100 ms on every console
// and times each key to the first screen frame that answers it; then they
// all sit idle and the server's wake-ups are counted. Plain HTTP and TLS.
//
//   serve_bench [--benchmark_filter=...]   (ZOLAN_SUITE_DIR: the built suite)
//
// ZOLAN_BENCH_SUITE=dir measures another build's suite (its zolan and
// programs); ZOLAN_BENCH_NO_OPEN=1 leaves out the page's open message, for
// a build from before it (whose consoles start on the WebSocket alone).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The server, started as `zolan serve` on a free port of the loopback.
class ServerProcess {
 public:
  ServerProcess(int sessions, bool tls) {
    const char* other = std::getenv("ZOLAN_BENCH_SUITE");
    const char* suite_env = other ? other : std::getenv("ZOLAN_SUITE_DIR");
    const std::string suite = suite_env ? suite_env : "build/suite";
    config_ = fs::temp_directory_path() / ("serve-bench-" + std::to_string(::getpid()));
    fs::create_directories(config_);
    std::vector<std::string> args = {suite + "/zolan", "serve",      "--listen",
                                     "127.0.0.1:0",    "--sessions", std::to_string(sessions),
                                     "--suite",        suite};
    if (tls) args.insert(args.end(), {"--tls", "--config", config_.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_store = {"ZOLAN_TIME_SCALE=0", "PATH=/usr/bin:/bin",
                                          "HOME=" + config_.string()};
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    if (::posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    // http(s)://127.0.0.1:PORT/?token=T
    const size_t colon = line.find(':', line.find("//") + 2);
    const size_t slash = line.find('/', colon);
    if (colon == std::string::npos || slash == std::string::npos) return;
    port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1, slash - colon - 1)));
    token_ = line.substr(line.find("token=") + 6);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(config_, ec);
  }
  bool ok() const { return pid_ > 0 && port_ != 0; }
  unsigned short port() const { return port_; }
  const std::string& token() const { return token_; }

  // Resident memory, in MB.
  double RssMb() const { return StatusField("VmRSS:") / 1024.0; }
  // Times the server's threads went to sleep and were woken.
  long Wakeups() const {
    long n = 0;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task"))
      n += Field(t.path() / "status", "voluntary_ctxt_switches:") +
           Field(t.path() / "status", "nonvoluntary_ctxt_switches:");
    return n;
  }

 private:
  long StatusField(const std::string& name) const {
    return Field("/proc/" + std::to_string(pid_) + "/status", name);
  }
  static long Field(const fs::path& file, const std::string& name) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
    return 0;
  }

  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string token_;
  fs::path config_;
};

net::ssl::context& ClientTls() {
  static net::ssl::context ctx = [] {
    net::ssl::context c(net::ssl::context::tls_client);
    c.set_verify_mode(net::ssl::verify_none);
    return c;
  }();
  return ctx;
}

struct Results {
  std::vector<double> open_ms, key_ms;
  int in = 0, refused = 0, menus = 0;
};

// One console: opens, reaches the menu, types when told, times the answer.
template <class Stream>
class Console : public std::enable_shared_from_this<Console<Stream>> {
 public:
  template <class... Args>
  Console(net::io_context& io, Results& results, Args&&... args)
      : io_(io), results_(results), ws_(std::forward<Args>(args)...), space_(io) {}

  void Open(unsigned short port, const std::string& token) {
    started_ = Clock::now();
    auto self = this->shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
        [self, port, token](beast::error_code ec) {
          if (ec) return;
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
          self->Secure([self, port, token] {
            self->ws_.async_handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token,
                                      [self](beast::error_code ec) {
                                        if (ec) return;
                                        self->ws_.text(true);
                                        self->Write(R"({"type":"open"})");
                                        self->Read();
                                      });
          });
        });
  }

  bool at_menu() const { return at_menu_; }

  void Key() {
    if (!at_menu_ || key_sent_ != Clock::time_point()) return;
    key_sent_ = Clock::now();
    ws_.binary(true);
    Write("\x1b[B");
  }

 private:
  template <class F>
  void Secure(F next) {
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      ws_.next_layer().async_handshake(net::ssl::stream_base::client, [next](beast::error_code ec) {
        if (!ec) next();
      });
    } else {
      next();
    }
  }

  void Write(std::string text) {
    auto data = std::make_shared<std::string>(std::move(text));
    ws_.async_write(net::buffer(*data),
                    [self = this->shared_from_this(), data](beast::error_code, size_t) {});
  }

  void Read() {
    ws_.async_read(buf_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      self->Took();
      self->Read();
    });
  }

  void Took() {
    const auto now = Clock::now();
    const bool binary = ws_.got_binary();
    std::string data = beast::buffers_to_string(buf_.data());
    buf_.consume(buf_.size());
    if (!binary) {
      if (data.find("\"type\":\"hello\"") != std::string::npos) {
        ++results_.in;
        results_.open_ms.push_back(
            std::chrono::duration<double, std::milli>(now - started_).count());
        Nudge();
      }
      if (data.find("\"type\":\"refused\"") != std::string::npos) ++results_.refused;
      return;
    }
    if (key_sent_ != Clock::time_point()) {
      results_.key_ms.push_back(std::chrono::duration<double, std::milli>(now - key_sent_).count());
      key_sent_ = {};
    }
    if (!at_menu_) {
      seen_ += data;
      if (seen_.find("MAIN MENU") != std::string::npos) {
        at_menu_ = true;
        ++results_.menus;
        seen_.clear();
        space_.cancel();
      } else if (seen_.size() > 4096) {
        seen_.erase(0, seen_.size() - 16);
      }
    }
  }

  // Past the presentation: a space now and then until the menu shows.
  void Nudge() {
    if (at_menu_) return;
    ws_.binary(true);
    Write(" ");
    space_.expires_after(300ms);
    space_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec) self->Nudge();
    });
  }

  net::io_context& io_;
  Results& results_;
  websocket::stream<Stream> ws_;
  beast::flat_buffer buf_;
  net::steady_timer space_;
  Clock::time_point started_, key_sent_;
  bool at_menu_ = false;
  std::string seen_;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// A page of the plan workbench calling the API: a kept-alive connection
// from an address of the loopback of its own, one 1 000-channel plan posted
// to /api/fit again and again.
class ApiCaller {
 public:
  ApiCaller(unsigned short port, const std::string& token, const std::string& from)
      : stream_(io_),
        target_("/api/fit?format=json&token=" + token),
        host_("127.0.0.1:" + std::to_string(port)) {
    beast::error_code ec;
    tcp::socket& socket = stream_.socket();
    socket.open(tcp::v4(), ec);
    socket.bind(tcp::endpoint(net::ip::make_address(from), 0), ec);
    stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    ok_ = !ec;
  }
  bool Post(const std::string& plan) {
    if (!ok_) return false;
    namespace http = beast::http;
    http::request<http::string_body> req{http::verb::post, target_, 11};
    req.set(http::field::host, host_);
    req.body() = plan;
    req.prepare_payload();
    beast::error_code ec;
    stream_.expires_after(30s);
    http::write(stream_, req, ec);
    http::response<http::string_body> res;
    if (!ec) http::read(stream_, buffer_, res, ec);
    ok_ = !ec && (res.result_int() == 200 || res.result_int() == 422);
    return ok_;
  }

 private:
  net::io_context io_;
  beast::tcp_stream stream_;
  std::string target_, host_;
  beast::flat_buffer buffer_;
  bool ok_ = false;
};

std::string ThousandChannelPlan() {
  std::string plan = "rx,tx\n";
  for (int i = 0; i < 1000; ++i)
    plan += std::to_string(145000 + (i % 160) * 12.5) + "," +
            std::to_string(145600 + (i % 160) * 12.5) + "\n";
  return plan;
}

// `api_callers` pages post plans to the API the whole time the consoles
// are typed on.
template <class Stream>
void RunConsoles(benchmark::State& state, bool tls, int api_callers = 0) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ServerProcess server(n, tls);
    if (!server.ok()) {
      state.SkipWithError("zolan serve did not start (ZOLAN_SUITE_DIR?)");
      return;
    }
    net::io_context io;
    Results results;
    std::vector<std::shared_ptr<Console<Stream>>> consoles;
    for (int i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
        consoles.push_back(std::make_shared<Console<Stream>>(io, results, io));
      } else {
        consoles.push_back(std::make_shared<Console<Stream>>(io, results, io, ClientTls()));
      }
    }
    const auto opened = Clock::now();
    for (auto& c : consoles) c->Open(server.port(), server.token());
    // Every console at its menu (or the time up).
    const auto menu_deadline = Clock::now() + 60s;
    while (results.menus + results.refused < n && Clock::now() < menu_deadline) io.run_for(50ms);
    const double open_all_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    const double rss_open = server.RssMb();

    std::atomic<bool> stop_calling = false;
    std::atomic<long> calls = 0, failed_calls = 0;
    std::vector<std::thread> callers;
    const std::string plan = ThousandChannelPlan();
    for (int i = 0; i < api_callers; ++i)
      callers.emplace_back([&, i] {
        ApiCaller caller(server.port(), server.token(), "127.0.1." + std::to_string(1 + i));
        // Each as a technician typing into the page's table: a check of
        // the whole plan at every key, ten keys a second.
        auto next = Clock::now() + 100ms * i / api_callers;
        while (!stop_calling) {
          std::this_thread::sleep_until(next);
          next += 100ms;
          if (caller.Post(plan)) {
            ++calls;
          } else {
            ++failed_calls;
          }
        }
      });

    // One key every 100 ms on every console, spread evenly over the 100 ms.
    const auto typing = 5s;
    const auto start = Clock::now();
    std::vector<Clock::time_point> next(n);
    for (int i = 0; i < n; ++i) next[i] = start + 100ms * i / n;
    while (Clock::now() < start + typing) {
      const auto now = Clock::now();
      for (int i = 0; i < n; ++i) {
        if (now >= next[i]) {
          consoles[i]->Key();
          next[i] += 100ms;
        }
      }
      io.run_for(200us);
    }
    io.run_for(200ms);
    stop_calling = true;
    for (std::thread& t : callers) t.join();
    const double rss_typing = server.RssMb();

    // Idle: every console open, nobody typing. The server's last look at
    // the consoles that got keys comes 5 s after the last key; then it
    // sleeps until something happens.
    std::this_thread::sleep_for(6s);
    const long before = server.Wakeups();
    const auto idle = 10s;
    std::this_thread::sleep_for(idle);
    const long wakeups = server.Wakeups() - before;

    state.SetIterationTime(open_all_ms / 1000);
    state.counters["consoles_in"] = results.in;
    state.counters["refused"] = results.refused;
    state.counters["open_ms_p50"] = Percentile(results.open_ms, 0.5);
    state.counters["open_all_ms"] = open_all_ms;
    state.counters["keys"] = static_cast<double>(results.key_ms.size());
    state.counters["key_ms_p50"] = Percentile(results.key_ms, 0.5);
    state.counters["key_ms_p99"] = Percentile(results.key_ms, 0.99);
    state.counters["rss_mb"] = std::max(rss_open, rss_typing);
    if (api_callers > 0) {
      state.counters["api_calls_per_s"] =
          static_cast<double>(calls) / std::chrono::duration<double>(typing).count();
      state.counters["api_calls_failed"] = static_cast<double>(failed_calls);
    }
    state.counters["idle_wakeups_per_s"] =
        static_cast<double>(wakeups) / std::chrono::duration<double>(idle).count();
  }
}

void BM_PlainConsoles(benchmark::State& state) {
  RunConsoles<beast::tcp_stream>(state, false);
}
void BM_TlsConsoles(benchmark::State& state) {
  RunConsoles<beast::ssl_stream<beast::tcp_stream>>(state, true);
}

// The consoles while 64 pages post 1 000-channel plans to the API, each ten
// times a second.
void BM_PlainConsolesWhileApiCalls(benchmark::State& state) {
  RunConsoles<beast::tcp_stream>(state, false, 64);
}

BENCHMARK(BM_PlainConsolesWhileApiCalls)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConsoles)
    ->Arg(1)
    ->Arg(128)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TlsConsoles)
    ->Arg(1)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
