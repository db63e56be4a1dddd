// zolan-serve, which `zolan serve` runs: the suite in a browser.
#include "serve/serve.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/posix/workshop_folder.h"
#include "serve/options.h"
#include "serve/server.h"
#include "serve/session.h"
#include "serve/tls.h"

namespace zolan {
namespace {

namespace fs = std::filesystem;

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) == 0 && name[0]) return name;
  return "localhost";
}

bool IsWildcard(const std::string& host) {
  return host == "0.0.0.0" || host == "::";
}

// The machine's own addresses (for the certificate's names): what a tablet
// on the network may type.
std::vector<std::string> LocalAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6))
      continue;
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw =
        i->ifa_addr->sa_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
    if (!::inet_ntop(i->ifa_addr->sa_family, raw, text, sizeof text)) continue;
    const std::string a = text;
    if (a.rfind("fe80:", 0) == 0) continue;  // link-local: not typed in an address bar
    if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  }
  ::freeifaddrs(list);
  return out;
}

std::string UrlHost(const std::string& host, const std::vector<std::string>& names) {
  if (!names.empty()) return names.front();
  if (IsWildcard(host)) return HostName();
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool IsLoopbackAddress(const std::string& host) {
  boost::system::error_code ec;
  const auto a = boost::asio::ip::make_address(host, ec);
  return !ec && a.is_loopback();
}

// Each console holds a socket, a terminal, a tone pipe: the descriptors
// this process may open are raised as far as it is let.
void RaiseDescriptorLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

struct Secrets {
  std::string token, token_note;
  std::string shell_key, shell_note;
};

// The token and, with the shell, the shell key: from their files (made on
// first start), or new for this run.
bool LoadSecrets(const serve::ServeOptions& o, Io& io, Secrets& s) {
  std::string why;
  if (!o.token_file.empty()) {
    s.token = serve::LoadOrMakeSecret(o.token_file, 16, why);
    s.token_note = "la clave de acceso está en " + o.token_file;
  } else {
    s.token = serve::RandomHex(16);
  }
  if (s.token.empty()) {
    Complain(io, why);
    return false;
  }
  if (!o.allow_shell) return true;
  std::string file = o.shell_key_file;
  if (file.empty() && !o.token_file.empty())
    file = (fs::path(o.token_file).parent_path() / "shell-key").string();
  if (file.empty()) {
    s.shell_key = serve::RandomHex(8);
    s.shell_note = "clave del shell de esta ejecución: " + s.shell_key;
  } else {
    s.shell_key = serve::LoadOrMakeSecret(file, 8, why);
    s.shell_note = "la clave del shell está en " + file;
  }
  if (s.shell_key.empty()) {
    Complain(io, why);
    return false;
  }
  return true;
}

struct Tls {
  std::shared_ptr<boost::asio::ssl::context> context;
  std::string cert, key, fingerprint;
  bool own = false;  // our own certificate, not the operator's
};

// The names our own certificate must carry: every --host, and the address
// listened on.
std::vector<std::string> NamesWanted(const serve::ServeOptions& o) {
  std::vector<std::string> names = o.host_names;
  if (!IsWildcard(o.host)) names.push_back(o.host);
  return names;
}

// Why our own certificate must be made anew now (a --host it lacks, its
// end near); empty: it stands.
std::string OwnCertificateStaleNow(const serve::ServeOptions& o, const std::string& cert) {
  return serve::OwnCertificateStale(cert, NamesWanted(o), std::time(nullptr));
}

// Our own certificate, for the names asked for, this machine's name and
// every address it has.
bool MakeOwnCertificate(const serve::ServeOptions& o, const std::string& cert,
                        const std::string& key, Io& io) {
  std::vector<std::string> names = o.host_names;
  names.push_back(HostName());
  names.push_back("localhost");
  if (!IsWildcard(o.host)) names.push_back(o.host);
  for (const std::string& a : LocalAddresses())
    if (std::find(names.begin(), names.end(), a) == names.end()) names.push_back(a);
  if (std::string why = serve::MakeSelfSigned(cert, key, names); !why.empty()) {
    Complain(io, "no pude crear el certificado propio: " + why);
    return false;
  }
  Complain(io, "certificado propio creado en " + cert);
  return true;
}

// TLS when asked for, and always beyond the loopback unless plain HTTP is
// asked for: the operator's certificate, else our own (made once).
bool SetUpTls(const serve::ServeOptions& o, Io& io, Tls& t) {
  const bool wanted =
      o.tls || !o.tls_cert.empty() || (!IsLoopbackAddress(o.host) && !o.insecure_http);
  if (!wanted) return true;
  std::string cert = o.tls_cert, key = o.tls_key;
  if (cert.empty()) {
    const std::string folder = serve::ConfigFolder(o.config_dir);
    if (folder.empty()) {
      Complain(io, "no sé dónde guardar el certificado: indique --config CARPETA o --tls-cert");
      return false;
    }
    cert = folder + "/cert.pem";
    key = folder + "/key.pem";
    t.own = true;
    std::error_code ec;
    // Made anew when a --host (or the address listened on) is not in it,
    // or it nears its end: the new fingerprint is printed below.
    const bool there = fs::exists(cert, ec) && fs::exists(key, ec);
    const std::string stale = there ? OwnCertificateStaleNow(o, cert) : std::string();
    if (!stale.empty())
      Complain(io, "el certificado propio " + cert + " " + stale +
                       ": lo hago de nuevo, con otra huella");
    if ((!there || !stale.empty()) && !MakeOwnCertificate(o, cert, key, io)) return false;
  }
  std::string why;
  t.context = serve::ServerTlsContext(cert, key, why);
  if (!t.context) {
    Complain(io, why);
    return false;
  }
  t.cert = cert;
  t.key = key;
  t.fingerprint = serve::CertificateFingerprint(cert);
  return true;
}

// A server that runs for months makes its own certificate anew before it
// ends, as a restart would, and says the new fingerprint; should that
// fail, the one in use serves on and the next check tries again.
std::function<std::shared_ptr<boost::asio::ssl::context>()> OwnCertificateRenewer(
    const serve::ServeOptions& o, Io& io, const Tls& tls) {
  return [o, &io, cert = tls.cert, key = tls.key]() -> std::shared_ptr<boost::asio::ssl::context> {
    const std::string stale = OwnCertificateStaleNow(o, cert);
    if (stale.empty()) return nullptr;
    Complain(io,
             "el certificado propio " + cert + " " + stale + ": lo hago de nuevo, con otra huella");
    if (!MakeOwnCertificate(o, cert, key, io)) return nullptr;
    std::string why;
    auto context = serve::ServerTlsContext(cert, key, why);
    if (!context) {
      Complain(io, why);
      return nullptr;
    }
    Complain(io, "certificado propio " + cert + ", huella SHA-256 " +
                     serve::CertificateFingerprint(cert) + " (las conexiones nuevas lo usan)");
    return context;
  };
}

// The limit was raised as far as it may be (RaiseDescriptorLimit); short
// of what the sessions need, consoles would fail one by one later: said now.
void WarnOfDescriptors(Io& io, const serve::ServeOptions& o) {
  rlimit r{};
  const size_t need = serve::DescriptorsNeeded(o.max_sessions, serve::Limits{}.connections);
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY || r.rlim_cur >= need)
    return;
  Complain(io, "aviso: este proceso puede abrir " + std::to_string(r.rlim_cur) +
                   " archivos y --sessions " + std::to_string(o.max_sessions) + " necesita unos " +
                   std::to_string(need) +
                   ": suba el límite (ulimit -n, LimitNOFILE= en el servicio) o baje --sessions");
}

// Who can reach this server, and with what.
void TellWhoCanReach(Io& io, const serve::ServeOptions& o, unsigned short port, const Tls& tls,
                     const Secrets& s) {
  const std::string where = (o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host) +
                            ":" + std::to_string(port);
  std::string reach = IsWildcard(o.host)          ? "desde toda la red"
                      : IsLoopbackAddress(o.host) ? "solo desde esta máquina"
                                                  : "desde la red de esa dirección";
  Complain(io, "escuchando en " + where + ", " + reach + ", " +
                   (tls.context ? std::string("con HTTPS") : std::string("con HTTP sin cifrar")));
  if (tls.context)
    Complain(io, std::string(tls.own ? "certificado propio " : "certificado ") + tls.cert +
                     ", huella SHA-256 " + tls.fingerprint);
  if (!o.public_url.empty())
    Complain(io, "a través del proxy inverso: " + o.public_url + "?token=" + s.token);
  if (!s.token_note.empty()) Complain(io, s.token_note);
  Complain(io, o.allow_shell
                   ? "\"Shell al DOS\" abierto para quien dé la clave del shell; " + s.shell_note
                   : std::string("\"Shell al DOS\" cerrado"));
  WarnOfDescriptors(io, o);
  Complain(io, "hasta " + std::to_string(o.max_sessions) + " sesiones; Ctrl-C lo detiene");
}

}  // namespace

int serve::RunServe(std::span<const std::string_view> args, Io& io) {
  serve::ServeOptions options;
  std::vector<std::string> words(args.begin(), args.end());
  const std::string fault = serve::ParseServeOptions(words, options);
  if (!fault.empty()) return UsageFault(io, fault, "zolan serve");
  if (options.help) return ShowHelp(io, serve::kServeUsage);
  // On every address, the address printed names the machine: the page is
  // served under that name too.
  if (IsWildcard(options.host) && HostName() != "localhost")
    options.host_names.push_back(HostName());
  if (options.allow_shell && ::geteuid() == 0) {
    // Whoever had the key would have the machine.
    Complain(io, "--allow-shell no se permite a un servidor que corre como superusuario");
    return 1;
  }

  const std::string suite = serve::FindSuiteDir(
      options.suite_dir, {kit::posix::ProgramDir(), fs::current_path().string()});
  if (suite.empty()) {
    Complain(io, options.suite_dir.empty()
                     ? "no encuentro los programas de la suite (voxmar): indique --suite CARPETA"
                     : options.suite_dir + ": no tiene el programa voxmar");
    return 1;
  }
  Secrets secrets;
  if (!LoadSecrets(options, io, secrets)) return 1;
  Tls tls;
  if (!SetUpTls(options, io, tls)) return 1;

  std::string folder = options.folder;
  const bool temporary = folder.empty();
  if (temporary) {
    std::string tmpl = (fs::temp_directory_path() / "zolan-serve-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      Complain(io, "no puedo crear una carpeta temporal: " + std::string(std::strerror(errno)));
      return 1;
    }
    folder = tmpl;
  } else {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      Complain(io, folder + ": no es una carpeta");
      return 1;
    }
    folder = fs::canonical(folder).string();
  }

  ::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  boost::asio::io_context ctx;
  serve::ServerSetup setup;
  setup.suite_dir = suite;
  setup.folder = folder;
  setup.token = secrets.token;
  setup.shell_key = secrets.shell_key;
  setup.keep_folders = !temporary;
  setup.tls = tls.context;
  if (tls.own) setup.renew_tls = OwnCertificateRenewer(options, io, tls);
  serve::Server server(ctx, options, std::move(setup));
  if (std::string why = server.Start(); !why.empty()) {
    Complain(io, "no puedo escuchar en " + why);
    if (temporary) ::rmdir(folder.c_str());
    return 1;
  }
  server.StopOnSignals();
  const unsigned short port = server.endpoint().port();
  io.out.Write(std::string(tls.context ? "https://" : "http://") +
               UrlHost(options.host, options.host_names) + ":" + std::to_string(port) +
               "/?token=" + secrets.token + "\n");
  TellWhoCanReach(io, options, port, tls, secrets);
  ctx.run();
  if (temporary) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return 0;
}

}  // namespace zolan
