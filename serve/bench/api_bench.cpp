// The plan workbench's API as a technician's page uses it: the server of
// this process on the loopback, calls timed from the request's first byte
// to the answer's last, one connection kept alive (as the page's fetches
// are). Plans of 1 000 channels: the fit over every radio, one family's
// table, a KARVON image; and many callers at once.
//
//   api_bench [--benchmark_filter=...]   (ZOLAN_SUITE_DIR: the built suite)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "serve/server.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;

const std::string kToken = "0123456789abcdef0123456789abcdef";

class InProcessServer {
 public:
  InProcessServer() {
    folder_ = fs::temp_directory_path() / ("api-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    zolan::serve::ServeOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    zolan::serve::ServerSetup setup;
    const char* suite = std::getenv("ZOLAN_SUITE_DIR");
    setup.suite_dir = suite ? suite : "build/suite";
    setup.folder = folder_.string();
    setup.token = kToken;
    // The callers all come from this one address.
    setup.limits.per_address = 128;
    server_ = std::make_unique<zolan::serve::Server>(io_, o, std::move(setup));
    ok_ = server_->Start().empty();
    if (ok_) thread_ = std::thread([this] { io_.run(); });
  }
  ~InProcessServer() {
    if (ok_) {
      net::post(io_, [this] { server_->Stop(); });
      thread_.join();
    }
    server_.reset();
    fs::remove_all(folder_);
  }
  bool ok() const { return ok_; }
  unsigned short port() const { return server_->endpoint().port(); }

 private:
  fs::path folder_;
  net::io_context io_;
  std::unique_ptr<zolan::serve::Server> server_;
  std::thread thread_;
  bool ok_ = false;
};

InProcessServer& Server() {
  static InProcessServer server;
  return server;
}

// One caller: a kept-alive connection, posting.
class Caller {
 public:
  explicit Caller(unsigned short port) : stream_(io_), host_("127.0.0.1:" + std::to_string(port)) {
    stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }
  int Post(const std::string& target, const std::string& body) {
    http::request<http::string_body> req{http::verb::post, target + "&token=" + kToken, 11};
    req.set(http::field::host, host_);
    req.body() = body;
    req.prepare_payload();
    http::write(stream_, req);
    http::response<http::string_body> res;
    http::read(stream_, buffer_, res);
    bytes_ += res.body().size();
    return res.result_int();
  }
  size_t bytes() const { return bytes_; }

 private:
  net::io_context io_;
  beast::tcp_stream stream_;
  std::string host_;
  beast::flat_buffer buffer_;
  size_t bytes_ = 0;
};

// 1 000 channels a technician might bring: VHF repeaters, a few simplex.
std::string Plan(int channels) {
  std::string plan = "Location,Name,Frequency,Duplex,Offset\n";
  for (int i = 0; i < channels; ++i) {
    const double rx = 145.000 + (i % 160) * 0.0125;
    plan += std::to_string(i + 1) + ",R" + std::to_string(i) + "," + std::to_string(rx) +
            (i % 5 ? ",-,0.600000\n" : ",,\n");
  }
  return plan;
}

void Call(benchmark::State& state, const std::string& target) {
  if (!Server().ok()) {
    state.SkipWithError("zolan serve did not start (ZOLAN_SUITE_DIR?)");
    return;
  }
  const std::string plan = Plan(static_cast<int>(state.range(0)));
  Caller caller(Server().port());
  for (auto _ : state) {
    const int status = caller.Post(target, plan);
    if (status != 200 && status != 422) state.SkipWithError("the call was refused");
  }
  state.counters["channels"] = static_cast<double>(state.range(0));
  state.counters["answer_bytes"] = static_cast<double>(caller.bytes()) / state.iterations();
}

void BM_Fit(benchmark::State& state) {
  Call(state, "/api/fit?format=json");
}
void BM_Lx27(benchmark::State& state) {
  Call(state, "/api/lx27?step=12.5&band=1&format=csv");
}
void BM_KarvonImage(benchmark::State& state) {
  // An EPROM holds 16 channels.
  Call(state, "/api/karvon/encode?model=5986a&step=6.25&format=ihex");
}

// Many callers at once, each posting its plan again and again: the time of
// one call while the others run.
void BM_FitWhileOthersCall(benchmark::State& state) {
  if (!Server().ok()) {
    state.SkipWithError("zolan serve did not start (ZOLAN_SUITE_DIR?)");
    return;
  }
  const int others = static_cast<int>(state.range(0));
  const std::string plan = Plan(1000);
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < others; ++i)
    threads.emplace_back([&] {
      Caller c(Server().port());
      while (!stop) c.Post("/api/fit?format=json", plan);
    });
  Caller caller(Server().port());
  for (auto _ : state) caller.Post("/api/fit?format=json", plan);
  stop = true;
  for (auto& t : threads) t.join();
  state.counters["others"] = others;
}

// The process's resident memory at its peak so far, in MB.
double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// A plan of a million channels posted as it is made and its answer read as
// it comes, neither held whole by the caller: the benchmark's peak memory
// grows by what the server holds for the call.
void BM_MillionChannels(benchmark::State& state) {
  if (!Server().ok()) {
    state.SkipWithError("zolan serve did not start (ZOLAN_SUITE_DIR?)");
    return;
  }
  constexpr int kChannels = 1'000'000;
  auto line = [](int i) { return std::to_string(145000 + (i % 8000) * 5) + "\n"; };
  size_t length = 6;  // "rx,tx\n"
  for (int i = 0; i < kChannels; ++i) length += line(i).size();
  const double before = PeakRssMb();
  size_t answer = 0;
  int status = 0;
  for (auto _ : state) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), Server().port()));
    const std::string head = "POST /api/mt318?format=csv&token=" + kToken +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Server().port()) +
                             "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\nrx,tx\n";
    net::write(stream, net::buffer(head));
    std::string chunk;
    for (int i = 0; i < kChannels; ++i) {
      chunk += line(i);
      if (chunk.size() > 60'000 || i + 1 == kChannels) {
        net::write(stream, net::buffer(chunk));
        chunk.clear();
      }
    }
    beast::flat_buffer buffer;
    http::response_parser<http::buffer_body> res;
    res.body_limit(std::numeric_limits<uint64_t>::max());
    http::read_header(stream, buffer, res);
    status = res.get().result_int();
    char block[65536];
    while (!res.is_done()) {
      res.get().body().data = block;
      res.get().body().size = sizeof block;
      beast::error_code ec;
      http::read(stream, buffer, res, ec);
      if (ec && ec != http::error::need_buffer) break;
      answer += sizeof block - res.get().body().size;
    }
  }
  if (status != 200 && status != 422) state.SkipWithError("the call was refused");
  state.counters["plan_mb"] = static_cast<double>(length) / 1e6;
  state.counters["answer_mb"] = static_cast<double>(answer) / 1e6;
  state.counters["peak_rss_growth_mb"] = PeakRssMb() - before;
}

// A program on the PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const fs::path p = fs::path(std::string(rest.substr(0, colon))) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// The page in headless Chromium, a 200-row plan with LX-27 chosen: one key
// at a time in its middle row, each timed from the key to every answer
// drawn (workbench_bench.js), without the key's way from the driver.
void BM_PageRecheck200(benchmark::State& state) {
  const std::string node = OnPath("node"), chromium = OnPath("chromium");
  const std::string playwright = ZOLAN_WEB_MODULES "/playwright-core";
  if (node.empty() || chromium.empty() || !fs::exists(playwright)) {
    state.SkipWithError("no node, chromium or playwright-core (./setup.sh)");
    return;
  }
  if (!Server().ok()) {
    state.SkipWithError("zolan serve did not start (ZOLAN_SUITE_DIR?)");
    return;
  }
  const std::string url =
      "http://127.0.0.1:" + std::to_string(Server().port()) + "/plan?token=" + kToken;
  for (auto _ : state) {
    // Every word is the benchmark's own (the token and port included): no
    // quoting is needed.
    const std::string command = "ZOLAN_PLAYWRIGHT=" + playwright + " ZOLAN_CHROMIUM=" + chromium +
                                " " + node + " " ZOLAN_BENCH_DIR "/workbench_bench.js " + url;
    std::string printed;
    FILE* run = ::popen(command.c_str(), "r");
    if (run) {
      char buf[512];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, run)) > 0;) printed.append(buf, n);
    }
    const int spawned = run && ::pclose(run) == 0 ? 0 : -1;
    std::smatch m;
    const std::regex figures(
        R"re("ms_p50":([0-9.]+),"ms_p90":([0-9.]+),"ms_max":([0-9.]+),"work_ms_p50":([0-9.]+),"work_ms_max":([0-9.]+))re");
    if (spawned != 0 || !std::regex_search(printed, m, figures)) {
      state.SkipWithError("the page's run failed");
      return;
    }
    state.SetIterationTime(std::stod(m[1]) / 1000);
    state.counters["key_to_drawn_ms_p50"] = std::stod(m[1]);
    state.counters["key_to_drawn_ms_p90"] = std::stod(m[2]);
    state.counters["key_to_drawn_ms_max"] = std::stod(m[3]);
    state.counters["page_work_ms_p50"] = std::stod(m[4]);
    state.counters["page_work_ms_max"] = std::stod(m[5]);
  }
}

BENCHMARK(BM_Fit)->Arg(16)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lx27)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KarvonImage)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitWhileOthersCall)->Arg(63)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionChannels)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageRecheck200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
