// zolan karvon: the channel EPROM of the KARVON series as a file. encode makes
// the image of a channel plan, checked as the generators check it, in the
// generator's data file or in the formats EPROM programmers load; decode reads
// any of those (and EPROMs read out of radios) back into the plan.
#include <cstdio>
#include <string>
#include <vector>

#include "karvon/calc/eprom.h"
#include "karvon/calc/image.h"
#include "karvon/calc/model.h"
#include "zolan/cli.h"
#include "zolan/delivery.h"
#include "zolan/input.h"

namespace zolan {
namespace {

constexpr std::string_view kCommand = "zolan karvon";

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

std::string Upper(std::string_view id) {
  std::string s(id);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Shortest(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string Mhz(double khz, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, khz / 1000);
  return buf;
}

// "400-512 MHz"
std::string BandOf(const karvon::ModelNumbers& n) {
  return Shortest(n.lowest_khz / 1000) + "-" + Shortest(n.highest_khz / 1000) + " MHz";
}

std::string StepsOf(const karvon::ModelNumbers& n) {
  std::vector<std::string> steps;
  for (int i = 1; i <= n.offered_step_count; ++i)
    steps.push_back(Shortest(karvon::OfferedStep(n, i)));
  return ListChoices(steps);
}

// ---- encode

constexpr OptionRule kEncodeOptions[] = {kModelOption,  kStepOption,   kPlanOption,
                                         kFormatOption, kOutputOption, kHelpOption};

constexpr Named<karvon::ImageFormat> kImageFormats[] = {
    {"dat", karvon::ImageFormat::kDataFile},
    {"bin", karvon::ImageFormat::kBinary},
    {"ihex", karvon::ImageFormat::kIntelHex},
    {"srec", karvon::ImageFormat::kSRecords},
};

struct PlannedChannel {
  long number = 0;
  long line = 0;  // in the plan; 0 on the command line
  std::optional<Channel> channel;
  std::string refusal;  // why there is no channel
};

// An EPROM holds 16 channels: a plan far longer than that is not read to
// its end.
constexpr size_t kMaxPlanRows = 1000;

// Keeps every entry: the plan is checked whole before anything is written.
class Collect {
 public:
  explicit Collect(std::vector<PlannedChannel>& rows) : rows_(rows) {}
  void Take(const Entry& entry, std::string_view refusal) {
    PlannedChannel& row = rows_.emplace_back();
    row.number = entry.number;
    row.line = entry.line;
    if (entry.channel) row.channel = *entry.channel;
    row.refusal = refusal;
  }

 private:
  std::vector<PlannedChannel>& rows_;
};

std::string RefusalText(const karvon::ModelNumbers& n, double step, karvon::Refusal why) {
  if (why == karvon::Refusal::kOutOfBand) return "fuera de rango (" + BandOf(n) + ")";
  return "no es múltiplo de " + Shortest(step) + " khz";
}

Result<karvon::Model> ReadModel(const Arguments& args) {
  auto text = args.Get("model");
  if (!text) return Fault::Usage("falta --model (5913, 5986a, 5986b o 5907)");
  auto model = karvon::ModelFromId(Lower(*text));
  if (!model)
    return Fault::Usage("modelo desconocido: " + std::string(*text) +
                        " (5913, 5986a, 5986b o 5907)");
  return *model;
}

// Says every refusal, so one run names them all; true when every channel
// passed.
bool CheckEvery(const std::vector<PlannedChannel>& rows, const karvon::ModelNumbers& n, double step,
                std::vector<karvon::Channel>& channels, Io& io) {
  long refused = 0;
  for (const PlannedChannel& row : rows) {
    std::string where = "canal " + std::to_string(row.number);
    if (row.line > 0) where += " (línea " + std::to_string(row.line) + ")";
    if (!row.channel) {
      Complain(io, where + ": " + row.refusal);
      ++refused;
      continue;
    }
    const karvon::Channel ch{row.channel->rx_khz, row.channel->tx_khz};
    const karvon::ChannelWords words = karvon::ComputeChannel(n, step, ch);
    if (!words.ok()) {
      std::string side;
      if (row.channel->duplex) side = words.where == karvon::Where::kRx ? "RX: " : "TX: ";
      std::string reason = side + RefusalText(n, step, words.refusal);
      if (words.refusal == karvon::Refusal::kOutOfBand)
        if (std::string hint = MhzHint(*row.channel); !hint.empty()) reason += "; " + hint;
      Complain(io, where + ": " + reason);
      ++refused;
      continue;
    }
    channels.push_back(ch);
  }
  if (refused > 0)
    Complain(io, "canales rechazados: " + std::to_string(refused) + " de " +
                     std::to_string(rows.size()));
  bool fits = true;
  if (rows.size() > static_cast<size_t>(karvon::kMaxChannels)) {
    const std::string count = rows.size() > kMaxPlanRows ? "más de " + std::to_string(kMaxPlanRows)
                                                         : std::to_string(rows.size());
    Complain(io, "el plan tiene " + count + " canales; la EPROM lleva de 1 a 16");
    fits = false;
  }
  return refused == 0 && fits;
}

Status Encode(const Arguments& args, Io& io) {
  auto model = ReadModel(args);
  if (!model) return model.fault();
  const karvon::ModelNumbers n = karvon::NumbersOf(*model);
  const StepChoice steps{
      [&n](double step) { return karvon::CheckStep(n, step) == karvon::Refusal::kNone; },
      StepsOf(n), "el " + Upper(karvon::ModelId(*model))};
  auto step = ReadStep(args, steps);
  if (!step) return step.fault();
  auto format = ReadFormat(args, kImageFormats, karvon::ImageFormat::kBinary);
  if (!format) return format.fault();
  auto output_text = args.Get("output");
  if (!output_text || output_text->empty())
    return Fault::Usage("falta -o ARCHIVO (- para la salida estándar)");
  auto output = ReadOutput(args);
  if (!output) return output.fault();
  auto plans = ReadPlans(args);
  if (!plans) return plans.fault();
  if (Status some = RequireChannels(args.positional, !plans->empty()); !some) return some;
  auto files = OpenPlans(*plans, *output, io.in_fd);
  if (!files) return files.fault();

  std::vector<PlannedChannel> rows;
  Collect collect(rows);
  Entries<Collect> entries(collect);
  entries.FromCommandLine(args.positional);
  auto empty = entries.FromPlans(*files, [&] { return rows.size() <= kMaxPlanRows; });
  if (!empty) return empty.fault();
  if (rows.empty()) {
    // No channel at all: what the EPROM needs is said with the last plan.
    for (size_t i = 0; i + 1 < empty->size(); ++i) Complain(io, (*empty)[i]);
    return Fault::Refused(empty->back() + "; la EPROM lleva de 1 a 16");
  }

  std::vector<karvon::Channel> channels;
  const bool passed = CheckEvery(rows, n, *step, channels, io);
  // A plan without rows is refused as a channel is: the image is not written.
  for (const std::string& message : *empty) Complain(io, message);
  if (!passed || !empty->empty()) return Fault::Refused("no se escribe la imagen");
  const karvon::PlanImage image = karvon::ComputePlan(n, *step, channels);
  // Every check above passed: nothing is left to refuse.
  if (!image.ok()) return Fault::Refused("el plan no se puede grabar");
  return Deliver(*output, karvon::EncodeImage(image.image, *format), io.out, io.err);
}

// ---- decode

std::string_view FormatName(karvon::ImageFormat f) {
  switch (f) {
    case karvon::ImageFormat::kDataFile:
      return "archivo de datos del generador";
    case karvon::ImageFormat::kBinary:
      break;
    case karvon::ImageFormat::kIntelHex:
      return "Intel HEX";
    case karvon::ImageFormat::kSRecords:
      return "S-records";
  }
  return "binario de 256 bytes";
}

std::string Hex2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// A record's own address may take all of 32 bits.
std::string AddressText(long a) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%02lX", static_cast<unsigned long>(a));
  return buf;
}

std::string HexReason(const karvon::ImageReading& r) {
  using karvon::HexFault;
  const bool intel = r.format == karvon::ImageFormat::kIntelHex;
  switch (r.hex) {
    case HexFault::kNone:
      break;
    case HexFault::kNotHex:
      return intel ? "no es un registro Intel HEX" : "no es un S-record";
    case HexFault::kBadDigits:
      return "cifras hexadecimales no válidas o en número impar";
    case HexFault::kBadLength:
      return "la longitud del registro no coincide con sus bytes";
    case HexFault::kBadChecksum:
      return "suma de control del registro incorrecta";
    case HexFault::kUnknownRecord:
      return "tipo de registro desconocido";
    case HexFault::kAddressOutOfRange:
      return "dirección " + AddressText(r.address) + " fuera de la ventana de la imagen, " +
             AddressText(r.window) + "-" + AddressText(r.window + karvon::kEpromSize - 1) +
             (r.blank_start >= 0 ? "" : " (--base N la elige)");
    case HexFault::kAddressTwice:
      return "dirección " + AddressText(r.address) + " dada dos veces con bytes distintos";
    case HexFault::kMissingAddress:
      return "ningún registro da las direcciones " + AddressText(r.window) + "-" +
             AddressText(r.window + karvon::kEpromSize - 1) + " de la imagen";
    case HexFault::kAfterEnd:
      return "registros después del registro de fin";
    case HexFault::kAfterDosEnd:
      return "hay bytes tras el fin de texto de DOS (0x1A)";
  }
  return "registro no válido";
}

std::string_view WordName(karvon::Where e) {
  return e == karvon::Where::kTx ? "palabra de TX" : "palabra de RX";
}

// "0x20-0x24, 0x40-0x4F" (or, with `decimal`, "32-36,64-79" as the
// addresses column gives them).
std::string RangesText(const std::vector<karvon::AddressRange>& ranges, bool decimal) {
  std::string text;
  for (const karvon::AddressRange& r : ranges) {
    if (!text.empty()) text += decimal ? "," : ", ";
    text += decimal ? std::to_string(r.first) : AddressText(r.first);
    if (r.last != r.first) text += "-" + (decimal ? std::to_string(r.last) : AddressText(r.last));
  }
  return text;
}

// The erased addresses, a blank last address read into channel 16 included.
std::vector<karvon::AddressRange> ErasedRanges(const karvon::ImageReading& r) {
  std::vector<karvon::AddressRange> erased = RangesOf(r, karvon::AddressUse::kErased);
  if (r.last_address_blank) erased.push_back({karvon::kEpromSize - 1, karvon::kEpromSize - 1});
  return erased;
}

// One thing a reading found besides the channels: "borrada (0xFF)" and
// "0x25-0xFF", written "Borrada (0xFF): 0x25-0xFF" in the text and
// "zolan: FILE: borrada (0xFF): 0x25-0xFF" on standard error.
struct Finding {
  std::string label;
  std::string text;
};

std::string Plural(long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Where the 256 bytes were in the file; empty for a file that is the image
// alone at address 0.
std::string WindowText(const karvon::ImageReading& r) {
  const std::string span =
      AddressText(r.window) + "-" + AddressText(r.window + karvon::kEpromSize - 1);
  const bool chosen = r.rest == karvon::Rest::kChosen;
  if (r.format == karvon::ImageFormat::kIntelHex || r.format == karvon::ImageFormat::kSRecords) {
    if (r.window == 0 && !chosen) return "";
    return std::string(FormatName(r.format)) + ", direcciones " + span +
           (chosen ? " (--base)" : " (la base de sus registros)");
  }
  if (r.format == karvon::ImageFormat::kDataFile || (r.size == karvon::kEpromSize && !chosen))
    return "";
  return "volcado binario de " + std::to_string(r.size) + " bytes, bytes " + span +
         (chosen ? " (--offset)" : "");
}

std::string RestText(const karvon::ImageReading& r) {
  const std::string copies = Plural(r.mirror_copies, "copia espejo", "copias espejo");
  const std::string blank = Plural(r.blank_windows, "ventana", "ventanas") + " de 256 bytes";
  switch (r.rest) {
    case karvon::Rest::kNone:
      break;
    case karvon::Rest::kBlank:
      return "en blanco (0xFF)";
    case karvon::Rest::kMirrors:
      return copies + " de los 256 bytes";
    case karvon::Rest::kMixed:
      return copies + " de los 256 bytes y " + blank + " en blanco (0xFF)";
    case karvon::Rest::kChosen:
      if (r.left_out > 0)
        return Plural(r.left_out, "byte", "bytes") + " fuera de la ventana, sin leer";
      if (r.format == karvon::ImageFormat::kBinary) return "sin mirar";
      break;
  }
  return "";
}

std::vector<Finding> FindingsOf(const karvon::ImageReading& r) {
  std::vector<Finding> found;
  if (std::string where = WindowText(r); !where.empty()) found.push_back({"imagen", where});
  if (std::string rest = RestText(r); !rest.empty()) found.push_back({"resto", rest});
  if (auto erased = ErasedRanges(r); !erased.empty()) {
    std::string text = RangesText(erased, false);
    if (r.last_address_blank)
      text += " (el canal 16 se lee con el código de referencia de los demás)";
    found.push_back({"borrada (0xFF)", text});
  }
  if (auto unreadable = RangesOf(r, karvon::AddressUse::kUnreadable); !unreadable.empty())
    found.push_back({"ni canal ni borrada", RangesText(unreadable, false)});
  if (!r.unrecorded.empty())
    found.push_back({"sin registro (0xFF)", RangesText(r.unrecorded, false)});
  return found;
}

std::string Capitalized(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The window of a blank reading: "los 256 bytes desde el byte 0x100
// (--offset)", "las direcciones 0x8000-0x80FF", "todas las direcciones".
std::string BlankWindowText(const karvon::ImageReading& r) {
  const bool chosen = r.rest == karvon::Rest::kChosen;
  if (r.format == karvon::ImageFormat::kIntelHex || r.format == karvon::ImageFormat::kSRecords) {
    if (r.window == 0 && !chosen) return "todas las direcciones";
    return "las direcciones " + AddressText(r.window) + "-" +
           AddressText(r.window + karvon::kEpromSize - 1) + (chosen ? " (--base)" : "");
  }
  if (chosen)
    return "los 256 bytes desde el byte " + AddressText(r.window) + " (--offset) del volcado de " +
           std::to_string(r.size) + " bytes";
  if (r.size > karvon::kEpromSize) return "los " + std::to_string(r.size) + " bytes del volcado";
  return "todas las direcciones";
}

// Where the data of a file with a blank or zero-filled start begins, and the
// option that reads the image there.
std::string StartHint(const karvon::ImageReading& r) {
  const std::string at = AddressText(r.blank_start);
  if (r.format == karvon::ImageFormat::kIntelHex || r.format == karvon::ImageFormat::kSRecords)
    return std::string(r.blank_start > r.window ? " (los registros están en blanco antes de "
                                                : " (los registros tienen datos desde ") +
           at + ": ¿--base " + at + "?)";
  return std::string(r.start_fill == 0 ? " (el archivo lleva 0x00"
                                       : " (el archivo está en blanco") +
         " hasta el byte " + at + ": ¿--offset " + at + "?)";
}

// What is wrong with an image and where, for people.
std::string FaultText(const karvon::ImageReading& r) {
  using karvon::ImageFault;
  std::string where;
  if (r.line > 0) where += ", línea " + std::to_string(r.line);
  const bool binary_place = r.fault == ImageFault::kBadByte || r.fault == ImageFault::kHalfChannel;
  if (binary_place && r.address >= 0) {
    where += ", dirección " + AddressText(r.address);
    if (r.format == karvon::ImageFormat::kDataFile)
      where += ", byte " + std::to_string(r.offset) + " del archivo";
    else if (r.format == karvon::ImageFormat::kBinary && r.window > 0)
      where += ", byte " + AddressText(r.offset) + " del archivo";
  }
  std::string what;
  switch (r.fault) {
    case ImageFault::kNone:
      break;
    case ImageFault::kWrongSize:
      what = "tamaño incorrecto: " + std::to_string(r.size) +
             " bytes (una imagen tiene 256, el volcado de una EPROM mayor de 512 a 65536 en "
             "múltiplos de 256; tampoco es Intel HEX ni S-records)";
      break;
    case ImageFault::kDumpRest:
      what = "volcado de " + std::to_string(r.size) + " bytes: el byte " + AddressText(r.offset) +
             " no es 0xFF (en blanco) ni copia de los bytes 0x00-0xFF; --offset N lee los 256 "
             "bytes desde N";
      if (r.blank_start >= 0)
        what += std::string(r.start_fill == 0 ? " (los primeros 256 llevan 0x00"
                                              : " (los primeros 256 están en blanco") +
                ": ¿--offset " + AddressText(r.blank_start) + "?)";
      break;
    case ImageFault::kNoWindow:
      what = "--offset " + AddressText(r.window) + ": el archivo tiene " + std::to_string(r.size) +
             " bytes, no 256 desde ahí";
      break;
    case ImageFault::kBlank:
      what = "EPROM en blanco: " + BlankWindowText(r) + " llevan 0xFF (borrada)";
      break;
    case ImageFault::kHexRecord:
      what = HexReason(r);
      break;
    case ImageFault::kBadByte:
      what = "el byte " + Hex2(r.byte) + " no es dato (0xF0 a 0xFF) ni relleno (0x2E)";
      break;
    case ImageFault::kHalfChannel:
      what = "el canal " + std::to_string(r.channel) +
             " tiene datos en unas direcciones y relleno en otras";
      break;
    case ImageFault::kNoChannels: {
      const auto unused = RangesOf(r, karvon::AddressUse::kUnused);
      if (unused.size() == 1 && unused[0].first == 0 && unused[0].last == karvon::kEpromSize - 1) {
        what = "ningún canal tiene datos: todas las direcciones llevan el relleno 0x2E";
        break;
      }
      what = "ningún canal está entero (";
      for (const Finding& f : FindingsOf(r)) what += f.label + ": " + f.text + "; ";
      if (!unused.empty()) what += "sin usar (0x2E): " + RangesText(unused, false) + "; ";
      what.resize(what.size() - 2);
      what += ")";
      break;
    }
    case ImageFault::kCodesDisagree:
      what = "códigos de referencia distintos: la " + std::string(WordName(r.where)) +
             " del canal " + std::to_string(r.channel) + " (dirección " + AddressText(r.address) +
             ") lleva " + std::to_string(r.code) + " y las demás " + std::to_string(r.first_code);
      break;
    case ImageFault::kUnknownCode:
      what = "código de referencia " + std::to_string(r.code) +
             " desconocido: no es de ningún paso de ningún modelo";
      break;
    case ImageFault::kBadDividers:
      what = "canal " + std::to_string(r.channel) + ", " + std::string(WordName(r.where)) +
             " (dirección " + AddressText(r.address) + "): divisores que ningún modelo produce";
      break;
    case ImageFault::kOutOfBand: {
      what = "canal " + std::to_string(r.channel) + ": " +
             (r.where == karvon::Where::kTx ? "TX " : "RX ") + Mhz(r.khz, 4) + " MHz ";
      if (r.model) {
        what += "fuera de la banda del " + Upper(karvon::ModelId(*r.model)) + " (" +
                BandOf(karvon::NumbersOf(*r.model)) + "), el modelo de la imagen";
      } else {
        what += "fuera de la banda de todos los modelos";
      }
      break;
    }
    case ImageFault::kStepNotOffered:
      what = "paso de " + Shortest(r.khz) + " kHz, que el " + Upper(karvon::ModelId(*r.model)) +
             " (" + BandOf(karvon::NumbersOf(*r.model)) + ") no ofrece";
      break;
  }
  if (r.blank_start >= 0 && r.fault != ImageFault::kDumpRest) what += StartHint(r);
  return where + ": " + what;
}

constexpr Column kDecodeColumns[] = {
    {"model", "Modelo", 5, Kind::kText, In::kDataOnly},
    {"step_khz", "Paso", 4, Kind::kNumber, In::kDataOnly},
    {"addresses", "Direcciones", 7, Kind::kText},
    {"rx_n", "N RX", 5, Kind::kInt},
    {"rx_p", "P RX", 4, Kind::kInt},
    {"rx_a", "A RX", 2, Kind::kInt},
    {"tx_n", "N TX", 5, Kind::kInt},
    {"tx_p", "P TX", 4, Kind::kInt},
    {"tx_a", "A TX", 2, Kind::kInt},
};

// What else the reading found, in every JSON object: where the 256 bytes
// were in the file (`image_at`, `file_bytes` of a binary file), what the
// rest of a bigger EPROM's dump holds, and the EPROM's addresses that are
// erased or neither a channel nor erased.
constexpr Column kFindingColumns[] = {
    {"image_at", "", 0, Kind::kInt, In::kDataOnly},
    {"file_bytes", "", 0, Kind::kInt, In::kDataOnly},
    {"rest", "", 0, Kind::kText, In::kDataOnly},
    {"mirror_copies", "", 0, Kind::kInt, In::kDataOnly},
    {"blank_windows", "", 0, Kind::kInt, In::kDataOnly},
    {"left_out_bytes", "", 0, Kind::kInt, In::kDataOnly},
    {"erased", "", 0, Kind::kText, In::kDataOnly},
    {"unreadable", "", 0, Kind::kText, In::kDataOnly},
    {"unrecorded", "", 0, Kind::kText, In::kDataOnly},
};
constexpr auto kDecodeJsonColumns = Join(kDecodeColumns, kFindingColumns);

std::string_view RestName(karvon::Rest rest) {
  switch (rest) {
    case karvon::Rest::kNone:
      break;
    case karvon::Rest::kBlank:
      return "blank";
    case karvon::Rest::kMirrors:
      return "mirrors";
    case karvon::Rest::kMixed:
      return "mirrors_and_blank";
    case karvon::Rest::kChosen:
      return "unchecked";
  }
  return "none";
}

enum class DecodeFormat { kText, kCsv, kJson, kChirp };

// CHIRP's CSV layout, one memory per channel.
void WriteChirp(const karvon::ImageReading& r, Out& out) {
  out << "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
         "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n";
  char step[16];
  std::snprintf(step, sizeof step, "%.2f", r.step_khz);
  const std::string comment = "KARVON " + Upper(karvon::ModelId(*r.model));
  for (const karvon::DecodedChannel& ch : r.decoded()) {
    const double offset = ch.tx_khz - ch.rx_khz;
    out.Int(ch.number) << ",CANAL " << std::to_string(ch.number) << ',' << Mhz(ch.rx_khz, 6) << ','
                       << (offset > 0   ? "+"
                           : offset < 0 ? "-"
                                        : "")
                       << ',' << Mhz(offset < 0 ? -offset : offset, 6)
                       << ",,88.5,88.5,023,NN,023,Tone->Tone,FM," << step << ",,," << comment
                       << ",,,,\n";
  }
}

constexpr OptionRule kOffsetOption{"offset"};
constexpr OptionRule kBaseOption{"base"};
constexpr OptionRule kDecodeOptions[] = {kFormatOption, kOffsetOption, kBaseOption, kOutputOption,
                                         kHelpOption};

constexpr Named<DecodeFormat> kDecodeFormats[] = {
    {"text", DecodeFormat::kText},
    {"csv", DecodeFormat::kCsv},
    {"json", DecodeFormat::kJson},
    {"chirp", DecodeFormat::kChirp},
};

// The image's channels, with its model, step and findings ahead in text and
// the findings in every JSON object.
void WriteChannels(const karvon::ImageReading& r, DecodeFormat format, Out& out) {
  const karvon::ModelNumbers n = karvon::NumbersOf(*r.model);
  const std::string model_id(karvon::ModelId(*r.model));
  if (format == DecodeFormat::kText) {
    const std::string where = WindowText(r);
    out << "Imagen: " << (where.empty() ? std::string(FormatName(r.format)) : where);
    if (!r.has_last_address) out << " (direcciones 0 a 254)";
    out << "\nModelo: KARVON " << Upper(model_id) << ", "
        << (n.family == karvon::Family::kUhf ? "UHF " : "VHF ") << BandOf(n)
        << "\nPaso:   " << Shortest(r.step_khz) << " kHz (código de referencia "
        << std::to_string(r.reference_code) << ")\n";
    for (const Finding& f : FindingsOf(r)) {
      if (f.label == "imagen") continue;  // said on the first line
      out << Capitalized(f.label) << ": " << f.text << '\n';
    }
    out << '\n';
  }
  const bool json = format == DecodeFormat::kJson;
  Schema schema{"KARVON · canales de una EPROM",
                json ? std::span<const Column>(kDecodeJsonColumns) : kDecodeColumns};
  auto writer = MakeWriter(format == DecodeFormat::kCsv ? Format::kCsv
                           : json                       ? Format::kJson
                                                        : Format::kText,
                           out);
  writer->Begin(schema);
  const std::string erased = RangesText(ErasedRanges(r), true);
  const std::string unreadable = RangesText(RangesOf(r, karvon::AddressUse::kUnreadable), true);
  const bool binary =
      r.format == karvon::ImageFormat::kBinary || r.format == karvon::ImageFormat::kDataFile;
  for (const karvon::DecodedChannel& ch : r.decoded()) {
    const Channel channel{ch.rx_khz, ch.tx_khz, ch.duplex()};
    Entry entry;
    entry.number = ch.number;
    entry.channel = &channel;
    const int first = karvon::ChannelAddress(ch.number);
    const std::string addresses =
        std::to_string(first) + "-" + std::to_string(first + karvon::kAddressesPerChannel - 1);
    const Value values[] = {
        Value::Text(model_id),
        Value::Real(r.step_khz),
        Value::Text(addresses),
        Value::Int(ch.receive.dividers.n),
        Value::Int(ch.receive.dividers.p),
        Value::Int(ch.receive.dividers.a),
        Value::Int(ch.transmit.dividers.n),
        Value::Int(ch.transmit.dividers.p),
        Value::Int(ch.transmit.dividers.a),
        Value::Int(r.window),
        binary ? Value::Int(r.size) : Value{},
        Value::Text(RestName(r.rest)),
        Value::Int(r.mirror_copies),
        Value::Int(r.blank_windows),
        Value::Int(r.left_out),
        Value::Text(erased),
        Value::Text(unreadable),
        Value::Text(RangesText(r.unrecorded, true)),
    };
    writer->Row(entry, std::span(values).first(schema.columns.size()), nullptr, nullptr);
  }
  writer->End();
}

// --offset and --base: a byte count or an address, decimal or 0x hex.
Result<std::optional<uint32_t>> ReadWindowOption(const Arguments& args, std::string_view name) {
  auto text = args.Get(name);
  if (!text) return std::optional<uint32_t>{};
  std::string_view digits = *text;
  int radix = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    radix = 16;
  }
  uint64_t value = 0;
  bool ok = !digits.empty() && digits.size() <= 10;
  for (char c : digits) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    if (d >= radix) ok = false;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d < radix ? d : 0);
  }
  // The records' window of 256 addresses ends within their 32 bits.
  const uint64_t highest = name == "base" ? 0xFFFFFF00 : 0xFFFFFFFF;
  if (!ok || value > highest)
    return Fault::Usage(
        "--" + std::string(name) + " no válido: " + std::string(*text) +
        (name == "base" ? " (un número de 0 a 0xFFFFFF00" : " (un número de 0 a 0xFFFFFFFF") +
        ", decimal o 0x hexadecimal: 1792 o 0x700)");
  return std::optional<uint32_t>{static_cast<uint32_t>(value)};
}

// The window option given: --offset or --base, whichever is.
Result<std::optional<uint32_t>> ReadWindow(const Arguments& args) {
  auto offset = ReadWindowOption(args, "offset");
  if (!offset) return offset.fault();
  auto base = ReadWindowOption(args, "base");
  if (!base) return base.fault();
  return *offset ? *offset : *base;
}

// The window option must suit the file: --offset for a binary file, --base
// for records.
Status CheckWindowOption(const Arguments& args, const karvon::ImageFileReader& reader,
                         const std::string& shown) {
  const auto records = reader.records();
  if (args.Get("offset") && records)
    return Fault::Usage("--offset es para archivos binarios; " + shown + " es " +
                        std::string(FormatName(*records)) + ": la ventana se elige con --base");
  if (args.Get("base") && !records)
    return Fault::Usage("--base es para Intel HEX y S-records; " + shown +
                        " es binario: la ventana se elige con --offset");
  return {};
}

Status Decode(const Arguments& args, Io& io) {
  auto format = ReadFormat(args, kDecodeFormats, DecodeFormat::kText);
  if (!format) return format.fault();
  auto output = ReadOutput(args);
  if (!output) return output.fault();
  if (args.positional.size() != 1)
    return Fault::Usage("decode lleva un ARCHIVO (- es la entrada estándar)");
  auto window = ReadWindow(args);
  if (!window) return window.fault();

  auto file = InputFile::Open(std::string(args.positional[0]), "", io.in_fd);
  if (!file) return file.fault();
  // Read as it comes: a programmer's buffer of a big chip is megabytes of
  // records, of which the reading keeps one window.
  karvon::ImageFileReader reader(*window);
  Status read = file->Read([&](std::string_view block) {
    return reader.Feed({reinterpret_cast<const uint8_t*>(block.data()), block.size()});
  });
  if (!read) return read;
  const karvon::ImageReading r = reader.Finish();
  if (Status fits = CheckWindowOption(args, reader, file->shown()); !fits) return fits;
  if (r.fault == karvon::ImageFault::kNoWindow) return Fault::Usage(file->shown() + FaultText(r));
  if (!r.ok()) return Fault::Refused(file->shown() + FaultText(r));
  // CSV and CHIRP hold only channels: what else was found goes to standard
  // error.
  if (*format == DecodeFormat::kCsv || *format == DecodeFormat::kChirp)
    for (const Finding& f : FindingsOf(r))
      Complain(io, file->shown() + ": " + f.label + ": " + f.text);

  StringSink text;
  {
    Out out(text);
    if (*format == DecodeFormat::kChirp) {
      WriteChirp(r, out);
    } else {
      WriteChannels(r, *format, out);
    }
    out.Flush();
  }
  return Deliver(*output, text.text, io.out, io.err);
}

}  // namespace

int RunKarvon(std::span<const std::string_view> args, Io& io) {
  if (args.empty()) return Fail(io, Fault::Usage("falta la suborden: encode o decode"), kCommand);
  if (args[0] == "--help" || args[0] == "-h") return ShowHelp(io, kHelp);
  if (args[0] == "encode")
    return RunCommand({kCommand, kHelp, kEncodeOptions}, args.subspan(1), io,
                      [&](const Arguments& parsed) { return Encode(parsed, io); });
  if (args[0] == "decode")
    return RunCommand({kCommand, kHelp, kDecodeOptions}, args.subspan(1), io,
                      [&](const Arguments& parsed) { return Decode(parsed, io); });
  return Fail(io,
              Fault::Usage("suborden desconocida: " + std::string(args[0]) + " (encode o decode)"),
              kCommand);
}

}  // namespace zolan
