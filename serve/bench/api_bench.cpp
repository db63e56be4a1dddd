// The plan workbench's API as a technician's page uses it: the server of
// this process on the loopback, calls timed from the request's first byte
// to the answer's last, one connection kept alive (as the page's fetches
// are). Plans of 1 000 channels: the fit over every radio, one family's
// table, a KARVON image; and many callers at once.
//
//   api_bench [--benchmark_filter=...]   (ZOLAN_SUITE_DIR: the built suite)
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

BENCHMARK(BM_Fit)->Arg(16)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lx27)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KarvonImage)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitWhileOthersCall)->Arg(63)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
