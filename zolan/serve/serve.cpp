// `zolan serve`: the suite in a browser.
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "zolan/cli.h"
#include "zolan/serve/options.h"
#include "zolan/serve/server.h"
#include "zolan/serve/session.h"

namespace zolan {
namespace {

std::string ProgramDir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path().string();
}

std::string HostForAddress(const std::string& host) {
  if (host == "0.0.0.0" || host == "::") {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0]) return name;
    return "localhost";
  }
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

int RunServe(std::span<const std::string_view> args, Io& io) {
  serve::ServeOptions options;
  std::vector<std::string> words(args.begin(), args.end());
  const std::string fault = serve::ParseServeOptions(words, options);
  if (!fault.empty()) return UsageFault(io, fault, "zolan serve");
  if (options.help) return ShowHelp(io, serve::kServeUsage);

  const std::string suite = serve::FindSuiteDir(
      options.suite_dir, {ProgramDir(), std::filesystem::current_path().string()});
  if (suite.empty()) {
    Complain(io, options.suite_dir.empty()
                     ? "no encuentro los programas de la suite (voxmar): indique --suite CARPETA"
                     : options.suite_dir + ": no tiene el programa voxmar");
    return 1;
  }
  std::string folder = options.folder;
  const bool temporary = folder.empty();
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zolan-serve-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      Complain(io, "no puedo crear una carpeta temporal: " + std::string(std::strerror(errno)));
      return 1;
    }
    folder = tmpl;
  } else {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
      Complain(io, folder + ": no es una carpeta");
      return 1;
    }
    folder = std::filesystem::canonical(folder).string();
  }

  ::signal(SIGPIPE, SIG_IGN);
  boost::asio::io_context ctx;
  const std::string token = serve::RandomHex(16);
  serve::Server server(ctx, options, suite, folder, token, !temporary);
  if (std::string why = server.Start(); !why.empty()) {
    Complain(io, "no puedo escuchar en " + why);
    if (temporary) ::rmdir(folder.c_str());
    return 1;
  }
  if (options.allow_shell && !server.endpoint().address().is_loopback())
    Complain(io, "aviso: el \"Shell al DOS\" queda cerrado para los clientes que no son locales");
  server.StopOnSignals();
  io.out.Write("http://" + HostForAddress(options.host) + ":" +
               std::to_string(server.endpoint().port()) + "/?token=" + token + "\n");
  Complain(io, "sirviendo la suite; Ctrl-C la detiene");
  ctx.run();
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  return 0;
}

}  // namespace zolan
