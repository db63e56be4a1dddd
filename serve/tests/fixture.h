// The server tests' fixture: a server of this process on a free loopback
// port with real sessions (the suite's built programs on their own
// pseudo-terminals), and what the tests wait for and count.
#pragma once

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
#include "serve/server.h"
#include "serve/tests/client.h"
#include "serve/tls.h"
#include "serve/web.h"

namespace zolan::serve::serve_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::HttpGet;
using testing::RawSocket;
using testing::WsClient;

inline const std::string kToken = "0123456789abcdef0123456789abcdef";

// Processes whose current directory is `folder` or below it.
inline int ProcessesIn(const fs::path& folder) {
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
inline bool Eventually(Pred p, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!p()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

inline WsClient::Open WithoutOpen() {
  WsClient::Open how;
  how.send_open = false;
  return how;
}
inline WsClient::Open WithCookie(const std::string& cookie) {
  WsClient::Open how;
  how.cookie = cookie;
  return how;
}
inline WsClient::Open WithShellKey(const std::string& key) {
  WsClient::Open how;
  how.shell_key = key;
  return how;
}

// Past the presentation program to the launcher's menu.
inline bool ToMainMenu(WsClient& c) {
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
    setup.renew_tls = renew_tls_;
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
  std::function<std::shared_ptr<boost::asio::ssl::context>()> renew_tls_;  // set before Start
  std::thread thread_;
  unsigned short port_ = 0;
  unsigned short next_port_ = 0;  // the next Start's: 0, any free one
  std::string pass_;
};

}  // namespace zolan::serve::serve_test
