// The page in a real browser: headless Chromium, driven by browser.js,
// against a server of this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/testing/headless.h"
#include "zolan/serve/server.h"
#include "zolan/serve/session.h"

namespace zolan::serve {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is on disk. A file that cannot be opened reads as no bytes at
// all, with no error, so callers check the size too.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first of the names found as a program on the PATH, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // The bound is inclusive so that an empty entry after a trailing colon is still visited. For
  // "/a::/b" the entries are "/a", then an empty one, which stands for the current directory, then
  // "/b", where no colon follows and the loop ends.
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

TEST(Browser, CalculoAndAKarvonDownload) {
  const std::string chromium = OnPath("chromium");
  const std::string node = OnPath("node");
  const std::string playwright = ZOLAN_WEB_MODULES "/playwright-core";
  if (chromium.empty()) GTEST_SKIP() << "no chromium on the PATH";
  if (node.empty()) GTEST_SKIP() << "no node on the PATH";
  if (!fs::exists(playwright)) GTEST_SKIP() << "no " << playwright << " (./setup.sh)";

  kit::testing::TempDir dir;
  const fs::path folder = fs::canonical(dir.path()) / "sesiones";
  fs::create_directory(folder);
  ::setenv("ZOLAN_TIME_SCALE", "0", 1);
  boost::asio::io_context io;
  ServeOptions o;
  o.port = 0;
  const char* suite = std::getenv("ZOLAN_SUITE_DIR");
  const std::string token = RandomHex(16);
  // The last argument keeps the session folders: DATOS is read back from disk after the server has
  // stopped.
  Server server(io, o, suite ? suite : ".", folder.string(), token, true);
  ASSERT_EQ(server.Start(), "");
  // The server needs a thread of its own, because this one blocks reading the pipe and waiting for
  // the child.
  std::thread t([&] { io.run(); });
  const std::string url =
      "http://127.0.0.1:" + std::to_string(server.endpoint().port()) + "/?token=" + token;

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("ZOLAN_PLAYWRIGHT", playwright.c_str(), 1);
    ::setenv("ZOLAN_CHROMIUM", chromium.c_str(), 1);
    ::execl(node.c_str(), "node", ZOLAN_BROWSER_SCRIPT, url.c_str(), dir.path().c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char buf[512];
  // Reading to the end comes before waitpid: a child with more to print than the pipe holds would
  // otherwise never finish. The end arrives only because this process has closed its own writing
  // side.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);

  boost::asio::post(io, [&] { server.Stop(); });
  t.join();

  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
  const size_t at = printed.find("session ");
  ASSERT_NE(at, std::string::npos) << printed;
  // "session " is 8 characters long. For "session ab12" with its newline at 12 and at = 0, the
  // length is 12 - 0 - 8 = 4, which gives "ab12".
  const std::string session = printed.substr(at + 8, printed.find('\n', at) - at - 8);
  const std::string on_disk = ReadAll(folder / ("sesion-" + session) / "DATOS");
  // Without the size check, two unreadable files would compare equal below.
  EXPECT_EQ(on_disk.size(), 256u);
  EXPECT_EQ(ReadAll(dir.path() / "download.bin"), on_disk);
}

}  // namespace
}  // namespace zolan::serve
