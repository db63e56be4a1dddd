// The page in a real browser: headless Chromium, driven by browser.js (a
// desktop) and touch.js (a tablet and a phone), against a server of this
// process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/testing/headless.h"
#include "kit/testing/workshop_fixture.h"
#include "serve/server.h"
#include "serve/session.h"

namespace zolan::serve {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first of the names found as a program on the PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t colon = dirs.find(':', at);
    const std::string dir =
        dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    const fs::path p = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return {};
}

// The picture of the page a run leaves, when ZOLAN_PICTURES names a folder
// (./pictures.sh gives docs/); otherwise none.
std::string PicturePath(const std::string& name) {
  const char* folder = std::getenv("ZOLAN_PICTURES");
  return folder && *folder ? (fs::path(folder) / name).string() : std::string();
}

// A server of this process on a free loopback port, its sessions in a
// temporary folder, and a script of the browser's run against it.
class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = OnPath("chromium");
    node_ = OnPath("node");
    if (chromium_.empty()) GTEST_SKIP() << "no chromium on the PATH";
    if (node_.empty()) GTEST_SKIP() << "no node on the PATH";
    if (!fs::exists(playwright_)) GTEST_SKIP() << "no " << playwright_ << " (./setup.sh)";
    folder_ = fs::canonical(dir_.path()) / "sesiones";
    fs::create_directory(folder_);
    ::setenv("ZOLAN_TIME_SCALE", "0", 1);
    ServeOptions o;
    o.port = 0;
    const char* suite = std::getenv("ZOLAN_SUITE_DIR");
    const std::string token = RandomHex(16);
    server_.emplace(io_, o, suite ? suite : ".", folder_.string(), token, true);
    ASSERT_EQ(server_->Start(), "");
    thread_ = std::thread([this] { io_.run(); });
    url_ = "http://127.0.0.1:" + std::to_string(server_->endpoint().port()) + "/?token=" + token;
  }

  void TearDown() override {
    if (!server_) return;
    boost::asio::post(io_, [this] { server_->Stop(); });
    thread_.join();
  }

  // Runs `node script args...`; what it printed, and whether it exited
  // with 0 (the script checked every step it was given).
  bool RunScript(const char* script, const std::vector<std::string>& args, std::string& printed) {
    std::vector<std::string> argv = {"node", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("ZOLAN_PLAYWRIGHT", playwright_.c_str(), 1);
      ::setenv("ZOLAN_CHROMIUM", chromium_.c_str(), 1);
      ::execv(node_.c_str(), cargv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  kit::testing::TempDir dir_;
  fs::path folder_;
  std::string url_;

 private:
  const std::string playwright_ = ZOLAN_WEB_MODULES "/playwright-core";
  std::string chromium_, node_;
  boost::asio::io_context io_;
  std::optional<Server> server_;
  std::thread thread_;
};

TEST_F(Browser, CalculoAndAKarvonDownload) {
  std::string printed;
  ASSERT_TRUE(RunScript(ZOLAN_SCRIPTS "/browser.js",
                        {url_, dir_.path().string(), PicturePath("zolan-serve.png")}, printed))
      << printed;
  const size_t at = printed.find("session ");
  ASSERT_NE(at, std::string::npos) << printed;
  const std::string session = printed.substr(at + 8, printed.find('\n', at) - at - 8);
  const std::string on_disk = ReadAll(folder_ / ("sesion-" + session) / "DATOS");
  EXPECT_EQ(on_disk.size(), 256u);
  EXPECT_EQ(ReadAll(dir_.path() / "download.bin"), on_disk);
  EXPECT_EQ(ReadAll(dir_.path() / "after-end.bin"), on_disk);
}

// A tablet and a phone: the console fits and is crisp, the key bar sends
// the keys' own bytes, and the LX-27 calculator is reached and used by touch.
TEST_F(Browser, Lx27ByTouchOnATabletAndAPhone) {
  std::string printed;
  EXPECT_TRUE(
      RunScript(ZOLAN_SCRIPTS "/touch.js", {url_, PicturePath("zolan-tablet.png")}, printed))
      << printed;
}

// The page's side of the protocol, against a stand-in for the server that
// sends what a real one sends in the rarer cases (a refusal, a notice, the
// idle warning, the end of a run) and keeps what the page sends.
TEST_F(Browser, PageSpeaksTheProtocol) {
  std::string printed;
  EXPECT_TRUE(RunScript(ZOLAN_SCRIPTS "/protocol.js", {ZOLAN_WEB_DIR, ZOLAN_XTERM_BUNDLE}, printed))
      << printed;
}

// The plan workbench on a desktop, by keyboard alone and on a tablet by
// touch; what it downloads is what the command line makes of the same plan.
TEST_F(Browser, PlanWorkbenchMatchesTheCommandLine) {
  std::string printed;
  const std::string plan_url =
      url_.substr(0, url_.find("/?")) + "/plan" + url_.substr(url_.find('?'));
  ASSERT_TRUE(RunScript(ZOLAN_SCRIPTS "/workbench.js",
                        {plan_url, dir_.path().string(), PicturePath("zolan-plan.png")}, printed))
      << printed;
  const fs::path d = dir_.path();
  const std::string zolan = kit::testing::SuiteProgram("zolan");
  auto run = [&](const std::string& args, const std::string& out) {
    const std::string line = zolan + " " + args + " > '" + (d / out).string() + "' 2>/dev/null";
    EXPECT_NE(std::system(line.c_str()), -1);
    return ReadAll(d / out);
  };
  EXPECT_EQ(ReadAll(d / "jobsheet.html"), run("lx27 --step 10 --band 1 --format html --plan '" +
                                                  (d / "plan-vhf.csv").string() + "'",
                                              "want.html"));
  const std::string eprom = ReadAll(d / "eprom.bin");
  EXPECT_EQ(eprom.size(), 256u);
  EXPECT_EQ(eprom, run("karvon encode --model 5913 --step 12.5 -o - --plan '" +
                           (d / "plan-uhf.csv").string() + "'",
                       "want.bin"));
}

}  // namespace
}  // namespace zolan::serve
