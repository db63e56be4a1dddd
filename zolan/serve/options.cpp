#include "zolan/serve/options.h"

#include <charconv>

namespace zolan::serve {
namespace {

// The whole text must be a number: "", " 5", "+5" and "12x" fail, and so does one too big for a
// long. A number outside the range is still stored in value, so callers may use it only after
// true.
bool ParseCount(const std::string& text, long lowest, long highest, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= lowest &&
         value <= highest;
}

}  // namespace

const char kServeUsage[] =
    "uso: zolan serve [--listen DIRECCION:PUERTO] [--sessions N] [--idle MINUTOS]\n"
    "                 [--allow-shell] [--suite CARPETA] [--folder CARPETA]\n"
    "\n"
    "Sirve la suite a un navegador: cada pestaña es una consola 80x25 propia con el\n"
    "lanzador, en una carpeta de trabajo propia. Escribe la dirección que hay que abrir,\n"
    "con la clave de acceso de esta ejecución.\n"
    "\n"
    "  --listen DIRECCION:PUERTO  dónde escuchar (127.0.0.1:8318; [::1]:PUERTO para IPv6)\n"
    "  --sessions N               sesiones a la vez como máximo (8)\n"
    "  --idle MINUTOS             una sesión sin teclas durante ese tiempo se cierra (30)\n"
    "  --allow-shell              el \"Shell al DOS\" del menú, solo para clientes locales\n"
    "  --suite CARPETA            la carpeta de los programas (la de este programa)\n"
    "  --folder CARPETA           dónde crear las carpetas de las sesiones, que se\n"
    "                             conservan (sin esta opción: una temporal, que se borra)\n"
    "\n"
    "Salida: 0 detenido con Ctrl-C o SIGTERM; 1 no pudo empezar; 2 error de uso.\n";

// Finds the colon before the port, then reads both sides. "[::1]:8318" has its bracket closing at
// 4 and the colon at 5, which gives host "::1" and port 8318. host may already be changed when the
// result is false.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port) {
  size_t colon;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    // "::1:80" would split into "::1" and 80, but 80 could as well be the last group of the
    // address.
    if (host.find(':') != std::string::npos) return false;  // IPv6 wants brackets
  }
  // ":8080" means every IPv4 address of the machine.
  if (host.empty()) host = "0.0.0.0";
  long value = 0;
  // Port 0 is accepted: the system then picks a free one, and RunServe prints the port really in
  // use.
  if (!ParseCount(text.substr(colon + 1), 0, 65535, value)) return false;
  port = static_cast<unsigned short>(value);
  return true;
}

std::string ParseServeOptions(const std::vector<std::string>& args, ServeOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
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
    } else if (a == "--suite") {
      if (!value(out.suite_dir)) return "--suite espera una carpeta";
    } else if (a == "--folder") {
      if (!value(out.folder)) return "--folder espera una carpeta";
    } else {
      return "opción desconocida: " + a;
    }
  }
  return {};
}

}  // namespace zolan::serve
