/*
 * Picks a program by the first word of the command line and hands it the remaining words. Main
 * tries the general options first, then the table of names, and what the chosen function returns
 * is Main's own result. A word that matches nothing ends in a usage fault through Fail. Serving
 * differs from the families: it replaces the running process, so control comes back here on
 * failure alone.
 */
#include "zolan/cli.h"

#include <string>

#include "kit/posix/suite_exec.h"
#include "zolan/files.h"

namespace zolan {
namespace {

struct Command {
  std::string_view name;
  int (*run)(std::span<const std::string_view> args, Io& io);
};

// Each family also answers to its radio's own name, as the workshop writes
// it: mt-318, lx-27, q-415.
constexpr Command kCommands[] = {
    {"mt318", RunMt318},   {"mt-318", RunMt318}, {"lx27", RunLx27},
    {"lx-27", RunLx27},    {"q415", RunQ415},    {"q-415", RunQ415},
    {"karvon", RunKarvon}, {"fit", RunFit},      {"serve", RunServe},
};

// Fixed text, not built from kCommands: a new row there, or a new format or exit code in a family,
// has to be written in here by hand.
constexpr std::string_view kHelp =
    R"(Uso: zolan FAMILIA [opciones] CANAL...
       zolan FAMILIA inverse ...
       zolan fit [opciones] --plan ARCHIVO
       zolan serve [opciones]
       zolan --help | --version

Los cálculos de la suite ZOLAN desde la línea de órdenes, un canal o un plan
de canales entero por llamada.

Familias (también mt-318, lx-27 y q-415) y los formatos que escriben:
  mt318   diodos N, A y k de TX y RX del móvil MT-318 (135-175 MHz)
          text, csv, json, html
  lx27    cristales de banda, número divisor, patas y resto del LX-27
          text, csv, json, html
  q415    puntos N/A de la matriz del móvil Q-415 (400-520 MHz)
          text, csv, json, html
  karvon  imágenes de EPROM de la serie KARVON (sin html)
          encode: bin, dat, ihex, srec; decode: text, csv, json, chirp

fit dice qué radios (cada familia con cada paso, banda o modelo) pueden llevar
un plan entero, y si no, cuántos canales caben y el primero que no
(«zolan fit --help»).

serve sirve la suite entera a un navegador («zolan serve --help»).

CANAL es F (simplex) o RX/TX (duplex). Un número solo está en kHz, como en las
pantallas; 145.005M, 145005k, MHz y kHz dicen la unidad.

Opciones de mt318, lx27 y q415 (karvon: «zolan karvon --help»):
  --plan ARCHIVO      canales de un CSV (rx,tx o el formato de CHIRP); - es la
                      entrada estándar; varios --plan se leen en orden
  --format FORMATO    text (tabla), csv, json (un objeto por línea) o html
                      (hoja de trabajo para imprimir en A4)
  -o, --output ARCHIVO
                      escribe en ARCHIVO (de una vez: nunca a medias)
  -h, --help          la ayuda de la familia

Salida: 0 todo calculado; 1 algún canal rechazado (los demás se calculan) o
un plan sin canales; 2 error de uso, o un plan que no se puede leer o no es
un plan.

Más: «zolan FAMILIA --help» y man zolan.
)";

}  // namespace

int RunServe(std::span<const std::string_view> args, Io& io) {
  std::string path;
  // The call also fills in path, so the message can name the program that was tried along with the
  // system's reason.
  const int error = kit::posix::ExecSuiteProgram("zolan-serve", args, path);
  Complain(io, "no puedo ejecutar " + path + ": " + SystemReason(error));
  return 1;
}

// The empty case must come first, since args[0] needs at least one argument. Names are compared
// exactly, so "MT318" is an unknown family.
int Main(std::span<const std::string_view> args, Io& io) {
  constexpr std::string_view kCommand = "zolan";
  if (args.empty())
    return Fail(io, Fault::Usage("falta la familia: mt318, lx27, q415 o karvon"), kCommand);
  std::string_view first = args[0];
  // Looked for in the first place only: in "mt318 --help" the option travels on to the family,
  // which has its own help.
  if (first == "--help" || first == "-h") return ShowHelp(io, kHelp);
  if (first == "--version") return ShowHelp(io, std::string(kVersion) + "\n");
  // With "lx-27 --step 5 150005", RunLx27 receives "--step", "5" and "150005"; with the name alone
  // it receives an empty span.
  for (const Command& c : kCommands)
    if (c.name == first) return c.run(args.subspan(1), io);
  // Only the wording depends on the dash; both endings are usage faults.
  if (first.starts_with("-"))
    return Fail(io, Fault::Usage("opción desconocida: " + std::string(first)), kCommand);
  return Fail(io, Fault::Usage("familia desconocida: " + std::string(first)), kCommand);
}

}  // namespace zolan
