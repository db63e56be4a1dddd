// zolan karvon: the channel EPROM of the KARVON series as a file. encode makes
// the image of a channel plan, checked as the generators check it, in the
// generator's data file or in the formats EPROM programmers load; decode reads
// any of those (and EPROMs read out of radios) back into the plan.
#include "zolan/karvon.h"

#include <string>

#include "zolan/cli.h"

namespace zolan {
namespace {

// Given to RunCommand and to each Fail here, so both subcommands go by the name of the command as
// a whole.
constexpr std::string_view kCommand = "zolan karvon";

// One text for the command and both subcommands. It is written by hand, not built from the option
// tables, so a change to a format, a default or a limit has to be made here too. For example, the
// highest --base follows from the window of 256 addresses: 0xFFFFFF00 + 255 is 0xFFFFFFFF, the
// last address that 32 bits hold, and decode checks for the same limit.
constexpr std::string_view kHelp =
    R"(Uso: zolan karvon encode --model MODELO --step KHZ [--format FORMATO] -o ARCHIVO
                          CANAL...|--plan ARCHIVO
       zolan karvon decode ARCHIVO [--format text|csv|json|chirp]
                          [--offset N|--base N] [-o ARCHIVO]

La EPROM de canales de la serie KARVON (256 direcciones, 16 por canal: la
palabra del sintetizador de RX y la de TX, un nibble por dirección, con los
cuatro bits altos en 1; las direcciones sin canal llevan "." = 0x2E).

encode: la imagen de un plan de 1 a 16 canales, con los controles del
generador del modelo: banda del modelo y múltiplo exacto del paso.
  --model MODELO      5913 (UHF 400-512 MHz), 5986a (VHF 135-175 MHz),
                      5986b (VHF 30-50 MHz) o 5907 (VHF 210-280 MHz)
  --step KHZ          paso de canal que ofrece el modelo: 10, 12.5, 15 o 25
                      (5913); 5, 6.25 o 10 (5986a, 5986b); 6.25 o 10 (5907)
  --plan ARCHIVO      canales de un CSV (rx,tx o el formato de CHIRP); - es la
                      entrada estándar; varios --plan se leen en orden
  --format FORMATO    bin (la EPROM entera, 256 bytes; por omisión), dat (el
                      archivo del generador: un byte de longitud y las
                      direcciones 0 a 254), ihex (Intel HEX) o srec
                      (S-records de Motorola)
  -o, --output ARCHIVO
                      escribe la imagen en ARCHIVO, de una vez (- es la
                      salida estándar)

decode: los canales de una imagen en cualquiera de esos formatos, reconocido
por su contenido (no por la extensión). La familia y el paso salen del
código de referencia, el modelo de la banda de las frecuencias. Lee también
la EPROM como la lee un grabador: borrada en parte (da los canales enteros y
dice qué direcciones están borradas, 0xFF, y cuáles no son ni canal ni
borrada), el volcado de una EPROM mayor (512 a 65536 bytes: sus primeros 256
si el resto está en blanco o son copias espejo) e Intel HEX o S-records como
el búfer de un grabador: 256 direcciones desde una base (como 0x8000), en
0xFF (borradas) donde ningún registro las da.
  --format FORMATO    text (por omisión), csv, json (un objeto por línea) o
                      chirp (CSV de CHIRP, que encode --plan vuelve a leer);
                      con csv y chirp lo hallado va a la salida de errores
  --offset N          en un archivo binario, los 256 bytes desde el byte N
                      (decimal o 0x hexadecimal); el resto no se mira
  --base N            en Intel HEX o S-records, las direcciones N a N+255
                      (N hasta 0xFFFFFF00)
  -o, --output ARCHIVO
                      escribe en ARCHIVO, de una vez

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.

Salida: 0 hecho; 1 un canal rechazado o un plan sin canales (encode no
escribe nada) o una imagen que no se puede decodificar; 2 error de uso o un
archivo que no se puede leer o escribir. Con error no se escribe nada.

Ejemplos:
  zolan karvon encode --model 5913 --step 12.5 450000 460000/465000 \
      -o canales.hex --format ihex
  zolan karvon encode --model 5986a --step 5 --plan plan.csv -o eprom.bin
  zolan karvon decode canales.hex
  zolan karvon decode DATOS --format chirp > plan.csv
)";

// Ties a subcommand to the shared command handling: RunCommand gets its option rules together with
// the arguments, and the lambda hands the parsed result to its run function along with io, which
// the parsed arguments do not carry.
int RunSubcommand(const KarvonSubcommand& sub, std::span<const std::string_view> args, Io& io) {
  return RunCommand({kCommand, kHelp, sub.options}, args, io,
                    [&](const Arguments& parsed) { return sub.run(parsed, io); });
}

}  // namespace

// Chooses by the first word alone, so the subcommand must stand before its options: with "--format
// json decode x", the word looked up is --format, which is refused as unknown. The test for no
// arguments has to come first, since the lines after it read args[0].
int RunKarvon(std::span<const std::string_view> args, Io& io) {
  if (args.empty()) return Fail(io, Fault::Usage("falta la suborden: encode o decode"), kCommand);
  // Answers help asked for without a subcommand. After encode or decode, the word is passed on
  // with the other arguments.
  if (args[0] == "--help" || args[0] == "-h") return ShowHelp(io, kHelp);
  // Drops the subcommand's own word, which would otherwise be taken for an argument. Decode, for
  // one, wants exactly one positional: with its name left in, "decode a.hex" would count two and
  // be refused.
  if (args[0] == "encode") return RunSubcommand(kKarvonEncode, args.subspan(1), io);
  if (args[0] == "decode") return RunSubcommand(kKarvonDecode, args.subspan(1), io);
  // Names are matched exactly, so "Encode" ends here too.
  return Fail(io,
              Fault::Usage("suborden desconocida: " + std::string(args[0]) + " (encode o decode)"),
              kCommand);
}

}  // namespace zolan
