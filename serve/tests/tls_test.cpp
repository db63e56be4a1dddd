// HTTPS and what the server keeps on disk: its own certificate, the keys it
// refuses, the secrets.
#include <mutex>
#include <utility>

#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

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

// A server that runs for months: a certificate made anew while it serves
// is the one the connections after it get, a console already open goes on
// over the old one, and a check that finds nothing to renew changes
// nothing.
TEST_F(ServeTest, ACertificateMadeAnewServesTheConnectionsAfterIt) {
  const fs::path dir = dir_.path() / "config";
  ASSERT_EQ(MakeSelfSigned(dir / "old.pem", dir / "old.key", {"127.0.0.1"}), "");
  ASSERT_EQ(MakeSelfSigned(dir / "new.pem", dir / "new.key", {"127.0.0.1"}), "");
  std::string why;
  auto old_ctx = ServerTlsContext(dir / "old.pem", dir / "old.key", why);
  auto new_ctx = ServerTlsContext(dir / "new.pem", dir / "new.key", why);
  ASSERT_TRUE(old_ctx && new_ctx) << why;
  const std::string old_print = CertificateFingerprint(dir / "old.pem");
  const std::string new_print = CertificateFingerprint(dir / "new.pem");
  std::mutex m;
  int checks = 0;
  std::shared_ptr<boost::asio::ssl::context> renewed;
  renew_tls_ = [&] {
    std::lock_guard lock(m);
    ++checks;
    return std::exchange(renewed, nullptr);
  };
  auto checked = [&] {
    std::lock_guard lock(m);
    return checks;
  };
  Limits limits;
  limits.certificate_check = 50ms;
  Start({}, false, limits, {}, old_ctx);
  testing::TlsConsole c(port_, kToken);
  ASSERT_TRUE(c.open());
  EXPECT_EQ(c.fingerprint(), old_print);
  ASSERT_TRUE(Eventually([&] { return checked() >= 2; }));
  EXPECT_EQ(testing::TlsGet(port_, Url("/")).fingerprint, old_print);

  {
    std::lock_guard lock(m);
    renewed = new_ctx;
  }
  EXPECT_TRUE(
      Eventually([&] { return testing::TlsGet(port_, Url("/")).fingerprint == new_print; }));
  bool menu = false;
  for (int i = 0; i < 40 && !menu; ++i) {
    menu = c.WaitFor("MAIN MENU", 300ms);
    if (!menu) c.Send(" ");
  }
  EXPECT_TRUE(menu);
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

}  // namespace
}  // namespace zolan::serve::serve_test
