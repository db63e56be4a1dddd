/*
 * Turns the command line of the server into a ServeOptions and holds the usage text.
 * ParseServeOptions walks the arguments once, left to right, writing each value into the caller's
 * struct as it is read, and only then checks the options that depend on one another. ParseListen
 * splits an address from its port, and ParseCount does the strict number reading for both. Errors
 * come back as a text for the user, so an empty string means success; after an error the struct
 * may already be partly filled.
 */
#include "serve/options.h"

#include <arpa/inet.h>

#include <charconv>

#include "serve/web.h"

namespace zolan::serve {
namespace {

// Takes the whole text or nothing: from_chars skips no blanks and accepts no plus sign, and the
// end check refuses a tail, so "80x", " 80" and "" all fail. A number too big for long fails
// through ec. Both limits are included. When the number parses but lies out of range, value has
// already been overwritten, so callers use it only after true.
bool ParseCount(const std::string& text, long lowest, long highest, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= lowest &&
         value <= highest;
}

}  // namespace

// Plain text that the parser never reads: an option, a default or a limit changed in the code has
// to be changed here by hand too.
const char kServeUsage[] =
    "uso: zolan serve [--listen DIRECCION:PUERTO] [--host NOMBRE] [--sessions N]\n"
    "                 [--idle MINUTOS] [--allow-shell [--shell-key-file ARCHIVO]]\n"
    "                 [--token-file ARCHIVO] [--tls | --insecure-http]\n"
    "                 [--tls-cert ARCHIVO --tls-key ARCHIVO] [--config CARPETA]\n"
    "                 [--suite CARPETA] [--folder CARPETA]\n"
    "                 [--trust-proxy DIRECCION] [--public-url URL]\n"
    "\n"
    "Sirve la suite a un navegador: cada pestaña es una consola 80x25 propia con el\n"
    "lanzador, en una carpeta de trabajo propia. Escribe la dirección que hay que\n"
    "abrir, con la clave de acceso; la página la guarda en una cookie y la quita de\n"
    "la dirección.\n"
    "\n"
    "  --listen DIRECCION:PUERTO  dónde escuchar (127.0.0.1:8318; [::1]:PUERTO para\n"
    "                             IPv6, 0.0.0.0:PUERTO para toda la red)\n"
    "  --host NOMBRE              un nombre por el que se llega al servidor, además\n"
    "                             de su dirección (se puede repetir)\n"
    "  --sessions N               sesiones a la vez como máximo (8)\n"
    "  --idle MINUTOS             una sesión sin teclas durante ese tiempo se cierra\n"
    "                             (30)\n"
    "  --allow-shell              el \"Shell al DOS\" del menú, para quien dé la clave\n"
    "                             del shell; nunca como superusuario\n"
    "  --shell-key-file ARCHIVO   la clave del shell (se crea si falta; sin esta\n"
    "                             opción, junto a la clave de acceso, o una nueva)\n"
    "  --token-file ARCHIVO       la clave de acceso (se crea si falta; sin esta\n"
    "                             opción, una nueva en cada ejecución)\n"
    "  --tls                      HTTPS también en una dirección local\n"
    "  --tls-cert ARCHIVO         el certificado (PEM) para HTTPS\n"
    "  --tls-key ARCHIVO          su clave privada (PEM)\n"
    "  --config CARPETA           dónde se guarda el certificado propio, hecho al\n"
    "                             empezar la primera vez (XDG_CONFIG_HOME/zolan)\n"
    "  --insecure-http            HTTP sin cifrar fuera de la dirección local\n"
    "  --suite CARPETA            la carpeta de los programas (la de este programa)\n"
    "  --folder CARPETA           dónde crear las carpetas de las sesiones, que se\n"
    "                             conservan (sin esta opción: una temporal, que se\n"
    "                             borra)\n"
    "  --trust-proxy DIRECCION    un proxy de esa dirección dice quién es el cliente\n"
    "                             (Forwarded, X-Forwarded-For; se puede repetir)\n"
    "  --public-url URL           la dirección por la que un proxy inverso sirve la\n"
    "                             página (https://radio.ejemplo/zolan/)\n"
    "\n"
    "Fuera de la dirección local el servidor usa HTTPS: con --tls-cert y --tls-key, o\n"
    "con un certificado propio cuya huella SHA-256 escribe al empezar.\n"
    "\n"
    "Salida: 0 detenido con Ctrl-C o SIGTERM; 1 no pudo empezar; 2 error de uso.\n";

// Reads "address:port". Host is written before the port is checked, so a false return can leave
// host changed while port keeps its old value.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port) {
  size_t colon;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    // The port must follow the bracket at once: in "[::1]:8318" the bracket closes at 4 and the
    // colon is at 5, which gives host "::1" and port text "8318". The length test comes first so
    // that the index stays inside the text.
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    // Splitting at the last colon would make "::1:8318" look like host "::1" with port 8318,
    // though it could also be one whole IPv6 address; a colon left in the host is therefore
    // refused.
    if (host.find(':') != std::string::npos) return false;  // IPv6 wants brackets
  }
  // ":8080" listens on every IPv4 address.
  if (host.empty()) host = "0.0.0.0";
  long value = 0;
  if (!ParseCount(text.substr(colon + 1), 0, 65535, value)) return false;
  port = static_cast<unsigned short>(value);
  return true;
}

// A repeated option overwrites the earlier value, except --host and --trust-proxy, which add to
// their lists. The first bad argument ends the parse.
std::string ParseServeOptions(const std::vector<std::string>& args, ServeOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it again as an option. The next argument
    // is taken whatever it looks like, even with leading dashes; false means there was none.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      // Does not stop the loop: a later bad argument still returns its error.
      out.help = true;
    } else if (a == "--allow-shell") {
      out.allow_shell = true;
    } else if (a == "--listen") {
      if (!value(v) || !ParseListen(v, out.host, out.port))
        return "--listen espera DIRECCION:PUERTO, por ejemplo 127.0.0.1:8318";
    } else if (a == "--sessions") {
      if (!value(v) || !ParseCount(v, 1, 1000, n)) return "--sessions espera un número de 1 a 1000";
      out.max_sessions = static_cast<int>(n);
    } else if (a == "--idle") {
      if (!value(v) || !ParseCount(v, 1, 7 * 24 * 60, n))
        return "--idle espera minutos, de 1 a 10080";
      out.idle_timeout = std::chrono::minutes(n);
    } else if (a == "--host") {
      // With the colon refused, neither "name:8318" nor an IPv6 address passes.
      if (!value(v) || v.empty() || v.find_first_of(":/ ") != std::string::npos)
        return "--host espera un nombre, sin puerto";
      out.host_names.push_back(v);
    } else if (a == "--token-file") {
      if (!value(out.token_file) || out.token_file.empty()) return "--token-file espera un archivo";
    } else if (a == "--shell-key-file") {
      // An empty name is refused because the checks after the loop read an empty string as "option
      // not given".
      if (!value(out.shell_key_file) || out.shell_key_file.empty())
        return "--shell-key-file espera un archivo";
    } else if (a == "--tls-cert") {
      if (!value(out.tls_cert) || out.tls_cert.empty()) return "--tls-cert espera un archivo";
    } else if (a == "--tls-key") {
      if (!value(out.tls_key) || out.tls_key.empty()) return "--tls-key espera un archivo";
    } else if (a == "--config") {
      if (!value(out.config_dir) || out.config_dir.empty()) return "--config espera una carpeta";
    } else if (a == "--tls") {
      out.tls = true;
    } else if (a == "--insecure-http") {
      out.insecure_http = true;
    } else if (a == "--suite") {
      if (!value(out.suite_dir)) return "--suite espera una carpeta";
    } else if (a == "--trust-proxy") {
      // Sixteen bytes hold an IPv6 address, the larger of the two forms. The bytes only prove that
      // the text is a numeric address; the text itself is what gets stored, and host names are not
      // looked up.
      unsigned char raw[16];
      if (!value(v) ||
          (::inet_pton(AF_INET, v.c_str(), raw) != 1 && ::inet_pton(AF_INET6, v.c_str(), raw) != 1))
        return "--trust-proxy espera una dirección IP, por ejemplo 127.0.0.1";
      out.trusted_proxies.push_back(v);
    } else if (a == "--public-url") {
      std::string scheme, authority, path;
      if (!value(v) || !SplitUrl(v, scheme, authority, path) || path.back() != '/')
        return "--public-url espera http:// o https://, el nombre y una ruta que acaba en /";
      out.public_url = v;
    } else if (a == "--folder") {
      if (!value(out.folder)) return "--folder espera una carpeta";
    } else {
      return "opción desconocida: " + a;
    }
  }
  // These checks wait until all arguments are read, so the order of the options does not matter.
  // This one fails when exactly one of the two is set.
  if (out.tls_cert.empty() != out.tls_key.empty()) return "--tls-cert y --tls-key van juntas";
  // Looking at the certificate alone is enough, since the check above has made sure the key comes
  // with it.
  if (out.insecure_http && (out.tls || !out.tls_cert.empty()))
    return "--insecure-http no va con --tls ni con --tls-cert";
  if (!out.shell_key_file.empty() && !out.allow_shell)
    return "--shell-key-file va con --allow-shell";
  return {};
}

}  // namespace zolan::serve
