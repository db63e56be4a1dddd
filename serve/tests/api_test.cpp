// The plan workbench's API against the command line: for a table of plans
// and calls, the answer's bytes are what `zolan` writes to standard output
// for the same input and options, and its status says the exit code; and
// the calls the API refuses, each with its status.
#include "serve/api.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/testing/headless.h"
#include "kit/testing/workshop_fixture.h"
#include "serve/server.h"
#include "serve/tests/fixture.h"

namespace zolan::serve {
namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// A status of 0 means that no whole answer could be read; it equals none of the statuses the tests
// expect.
struct Answer {
  int status = 0;
  std::string body, content_type;
};

// One POST on a connection of its own.
Answer Post(unsigned short port, const std::string& target, const std::string& body,
            const std::vector<std::pair<std::string, std::string>>& headers = {},
            http::verb verb = http::verb::post) {
  boost::asio::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(30));
  stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> req{verb, target, 11};
  // The server answers 421 to a Host without its port. The caller's headers are set afterwards, so
  // one of the same name replaces this.
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [name, value] : headers) req.set(name, value);
  // Other verbs go out without a body, and `body` is then ignored.
  if (verb == http::verb::post) {
    req.body() = body;
    req.prepare_payload();
  }
  boost::beast::error_code ec;
  // A server that refuses a body early may close before it is all sent:
  // its answer is read all the same.
  http::write(stream, req, ec);
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> res;
  // Beast stops at 8 MB of response body by default, which is raised to 64 MB here for the answers
  // to big plans.
  res.body_limit(64u << 20);
  http::read(stream, buffer, res, ec);
  // The read has overwritten the write's error by now, so only a failed read counts as no answer.
  if (ec) return {};
  return {static_cast<int>(res.get().result_int()), res.get().body(),
          std::string(res.get()[http::field::content_type])};
}

// The exit code stays -1 when the command did not end by itself, as after a signal.
struct CommandRun {
  int exit_code = -1;
  std::string out;
};

// The built zolan over `input` on standard input.
CommandRun RunZolan(const std::string& args, const fs::path& input, const fs::path& scratch) {
  // Each run overwrites the same file, so its text is read into the result before the next run
  // starts.
  const fs::path out = scratch / "stdout";
  // The shell splits `args` into options, while the two paths are in single quotes and must not
  // contain one. Messages on standard error are dropped: only standard output is compared.
  const std::string line = kit::testing::SuiteProgram("zolan") + " " + args + " < '" +
                           input.string() + "' > '" + out.string() + "' 2>/dev/null";
  // system() returns a wait status, not the exit code, which has to be taken out of it.
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, kit::testing::ReadFile(out)};
}

class ApiTest : public serve_test::ServeTest {
 protected:
  // The server is up before each test's body, so the tests can use port_ at once.
  void SetUp() override { Start(); }
  // The stream is a temporary, closed at the end of its statement, so the file is complete when
  // RunZolan reads it. A name used again is overwritten.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Adds the token with the separator the query needs: "/api/fit" gets "?token=" and
  // "/api/fit?format=csv" gets "&token=".
  Answer Call(const std::string& path_and_query, const std::string& body) {
    const char sep = path_and_query.find('?') == std::string::npos ? '?' : '&';
    return Post(port_, path_and_query + sep + "token=" + serve_test::kToken, body);
  }
};

std::string Fixture(const std::string& name) {
  return kit::testing::ReadFile(fs::path(ZOLAN_FIXTURES) / name);
}

TEST_F(ApiTest, AnswersWhatTheCommandLineWrites) {
  const std::string mixed = "rx,tx\n145000,145600\n146520\n440000,445000\nabc\n";
  const std::string fits = "rx,tx\n450000\n460000,465000\n";
  // With semicolons between the fields, the comma is free to be the decimal sign.
  const std::string semicolons = "rx;tx\n145,600000;145,000000\n146,520000;\n";
  const std::string chirp = Fixture("chirp_repeaters.csv");
  // `call` and `args` must ask for the same thing in their own spelling. A fit, mt318 or lx27 call
  // without a format is set against --format json, and lx27's format=text against the command's
  // own default. The binary plan states its length of 8 because it contains zero bytes, where a
  // plain literal would end.
  const struct {
    std::string call, args, plan;
  } cases[] = {
      {"/api/fit", "fit --format json --plan -", mixed},
      {"/api/fit?format=csv", "fit --format csv --plan -", chirp},
      {"/api/fit?format=text", "fit --format text --plan -", fits},
      {"/api/fit", "fit --format json --plan -", ""},
      {"/api/fit", "fit --format json --plan -",
       std::string("\x7f"
                   "ELF\x02\x01\0\0",
                   8)},
      {"/api/mt318", "mt318 --format json --plan -", mixed},
      {"/api/mt318?format=html", "mt318 --format html --plan -", semicolons},
      {"/api/q415?step=12.5&format=csv", "q415 --step 12.5 --format csv --plan -", fits},
      {"/api/lx27?step=12.5&band=1", "lx27 --step 12.5 --band 1 --format json --plan -", mixed},
      {"/api/lx27?step=12.5&band=1&format=text", "lx27 --step 12.5 --band 1 --plan -", chirp},
      {"/api/lx27?step=7&band=1", "lx27 --step 7 --band 1 --format json --plan -", mixed},
      {"/api/karvon/encode?model=5913&step=12.5",
       "karvon encode --model 5913 --step 12.5 --plan - -o -", fits},
      {"/api/karvon/encode?model=5913&step=12.5&format=ihex",
       "karvon encode --model 5913 --step 12.5 --format ihex --plan - -o -", fits},
      {"/api/karvon/encode?model=5913&step=12.5&format=srec",
       "karvon encode --model 5913 --step 12.5 --format srec --plan - -o -", mixed},
  };
  for (const auto& c : cases) {
    const CommandRun want = RunZolan(c.args, Write("plan", c.plan), dir_.path());
    const Answer got = Call(c.call, c.plan);
    EXPECT_EQ(got.status, ApiStatus(want.exit_code)) << c.call;
    // Up to exit code 1 the body must equal standard output byte for byte. Above it only the
    // status is compared, and the body has to mention zolan.
    if (want.exit_code <= 1) {
      EXPECT_EQ(got.body, want.out) << c.call;
    } else {
      EXPECT_NE(got.body.find("zolan"), std::string::npos) << c.call;
    }
  }
}

TEST_F(ApiTest, DecodesAnImageAsTheCommandLineDoes) {
  const Answer image =
      Call("/api/karvon/encode?model=5986a&step=5&format=dat", "rx,tx\n145000,145600\n146520\n");
  // Stops the test here, since everything below decodes this image.
  ASSERT_EQ(image.status, 200) << image.body;
  const fs::path file = Write("DATOS", image.body);
  // The empty format leaves the option out on both sides, so the two defaults are compared as
  // well.
  for (const std::string format : {"", "json", "csv", "chirp", "text"}) {
    const std::string query = format.empty() ? "" : "?format=" + format;
    const std::string option = format.empty() ? "" : " --format " + format;
    const CommandRun want = RunZolan("karvon decode -" + option, file, dir_.path());
    const Answer got = Call("/api/karvon/decode" + query, image.body);
    EXPECT_EQ(got.status, ApiStatus(want.exit_code)) << format;
    EXPECT_EQ(got.body, want.out) << format;
  }
  // The same image was decoded above without an offset, so the 400 is due to the parameter.
  EXPECT_EQ(Call("/api/karvon/decode?offset=0x100", image.body).status, 400);
}

TEST_F(ApiTest, RefusesWhatItMustWithItsStatus) {
  const std::string plan = "rx,tx\n145000\n";
  const std::string token = "token=" + serve_test::kToken;
  // Post is used directly wherever the credentials matter, as Call would add the right token.
  EXPECT_EQ(Post(port_, "/api/fit", plan).status, 403);
  EXPECT_EQ(Post(port_, "/api/fit?token=wrong", plan).status, 403);
  // The page's own way in: the pass its first visit was given.
  EXPECT_EQ(Post(port_, "/api/fit", plan, {{"Cookie", Pass()}}).status, 200);
  // The token itself, put in a cookie, is not a pass.
  EXPECT_EQ(Post(port_, "/api/fit", plan, {{"Cookie", "zolan_token=" + serve_test::kToken}}).status,
            403);
  // The right token does not make up for a foreign Origin; the next call, with the server's own,
  // shows that the header as such is accepted.
  EXPECT_EQ(Post(port_, "/api/fit?" + token, plan, {{"Origin", "http://elsewhere.example"}}).status,
            403);
  EXPECT_EQ(Post(port_, "/api/fit?" + token, plan,
                 {{"Origin", "http://127.0.0.1:" + std::to_string(port_)}})
                .status,
            200);
  EXPECT_EQ(Call("/api/nothing", plan).status, 404);
  EXPECT_EQ(Post(port_, "/api/fit?" + token, "", {}, http::verb::get).status, 405);
  const Answer unknown = Call("/api/fit?step=5", plan);
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.body, "parámetro desconocido: step\n");
  // One byte over the limit. The server may answer and close before the body is all sent, which
  // Post allows for.
  EXPECT_EQ(Call("/api/fit", std::string(kMaxApiBody + 1, '1')).status, 413);
  // A value that starts with a dash stays the option's value.
  EXPECT_EQ(Call("/api/lx27?step=--help&band=1", plan).status, 400);
  EXPECT_EQ(Call("/api/fit?format=csv", plan).content_type, "text/csv; charset=utf-8");
}

TEST_F(ApiTest, ABigPlanIsAnsweredWhole) {
  std::string plan = "rx,tx\n";
  // 200000 rows of 7 bytes after a header of 6 make 1400006 bytes; the values run from 145000 to
  // 145495 and start over every 100 rows.
  for (int i = 0; i < 200000; ++i) plan += std::to_string(145000 + (i % 100) * 5) + "\n";
  const Answer got = Call("/api/mt318?format=csv", plan);
  const CommandRun want = RunZolan("mt318 --format csv --plan -", Write("big", plan), dir_.path());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body.size(), want.out.size());
  // Compared inside EXPECT_TRUE, so that a mismatch does not print both bodies whole; the sizes
  // above give the first hint.
  EXPECT_TRUE(got.body == want.out);
}

}  // namespace
}  // namespace zolan::serve
