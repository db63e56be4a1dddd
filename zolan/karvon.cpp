// zolan karvon: the channel EPROM of the KARVON series as a file. encode makes
// the image of a channel plan, checked as the generators check it, in the
// generator's data file or in the formats EPROM programmers load; decode reads
// any of those (and EPROMs read out of radios) back into the plan.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "karvon/calc/eprom.h"
#include "karvon/calc/image.h"
#include "karvon/calc/model.h"
#include "kit/numbers.h"
#include "zolan/cli.h"
#include "zolan/files.h"
#include "zolan/plan.h"

namespace zolan {
namespace {

constexpr std::string_view kCommand = "zolan karvon";

constexpr std::string_view kHelp =
    R"(Uso: zolan karvon encode --model MODELO --step KHZ [--format FORMATO] -o ARCHIVO
                          CANAL...|--plan ARCHIVO
       zolan karvon decode ARCHIVO [--format text|csv|json|chirp] [-o ARCHIVO]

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
                      entrada estándar
  --format FORMATO    bin (la EPROM entera, 256 bytes; por omisión), dat (el
                      archivo del generador: un byte de longitud y las
                      direcciones 0 a 254), ihex (Intel HEX) o srec
                      (S-records de Motorola)
  -o, --output ARCHIVO
                      escribe la imagen en ARCHIVO, de una vez (- es la
                      salida estándar)

decode: los canales de una imagen en cualquiera de esos formatos, reconocido
por su contenido (no por la extensión). La familia y el paso salen del
código de referencia, el modelo de la banda de las frecuencias.
  --format FORMATO    text (por omisión), csv, json (un objeto por línea) o
                      chirp (CSV de CHIRP, que encode --plan vuelve a leer)
  -o, --output ARCHIVO
                      escribe en ARCHIVO, de una vez

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.

Salida: 0 hecho; 1 un canal rechazado (encode no escribe nada) o una imagen
que no se puede decodificar; 2 error de uso o un archivo que no se puede leer
o escribir. Con error no se escribe nada.

Ejemplos:
  zolan karvon encode --model 5913 --step 12.5 450000 460000/465000 -o canales.hex --format ihex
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
  std::string s;
  for (int i = 1; i <= n.offered_step_count; ++i) {
    if (i > 1) s += i == n.offered_step_count ? " o " : ", ";
    s += Shortest(karvon::OfferedStep(n, i));
  }
  return s;
}

// Writes bytes to standard output or, atomically, to a file. False with the
// message given.
bool Deliver(const std::optional<std::string>& output, std::string_view bytes, Io& io) {
  if (!output) {
    if (io.out.Write(bytes)) return true;
    Complain(io, "no se puede escribir la salida");
    return false;
  }
  AtomicFile file(*output);
  if (file.error() || !file.Write(bytes) || !file.Commit()) {
    Complain(io, "no se puede escribir " + *output + ": " + SystemReason(file.error()));
    return false;
  }
  return true;
}

// ---- encode

struct PlannedChannel {
  long number = 0;
  long line = 0;  // in the plan; 0 on the command line
  std::optional<Channel> channel;
  std::string refusal;  // why there is no channel
};

constexpr size_t kMaxPlanRows = 1000;

class Collect final : public PlanReader::Sink {
 public:
  explicit Collect(std::vector<PlannedChannel>& rows) : rows_(rows) {}
  void Entry(const PlanEntry& entry) override {
    PlannedChannel& row = rows_.emplace_back();
    row.number = static_cast<long>(rows_.size());
    row.line = entry.line;
    row.channel = entry.channel;
    row.refusal = entry.refusal;
  }

 private:
  std::vector<PlannedChannel>& rows_;
};

bool ReadPlanRows(const std::string& plan, std::vector<PlannedChannel>& rows, Io& io) {
  const bool standard_input = plan == "-";
  const std::string shown = standard_input ? "la entrada estándar" : plan;
  int fd = standard_input ? io.in_fd : ::open(plan.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Complain(io, "no se puede leer el plan " + shown + ": " + SystemReason(errno));
    return false;
  }
  Collect collect(rows);
  PlanReader reader(collect);
  // A plan far longer than an EPROM holds is not read to its end.
  int err = ReadBlocks(fd, [&](std::string_view block) {
    return reader.Feed(block) && rows.size() <= kMaxPlanRows;
  });
  if (!standard_input) ::close(fd);
  if (err) {
    Complain(io, "no se puede leer el plan " + shown + ": " + SystemReason(err));
    return false;
  }
  if (!reader.error() && rows.size() <= kMaxPlanRows) reader.Finish();
  if (const auto& fault = reader.error()) {
    Complain(io, shown + ", línea " + std::to_string(fault->line) + ": " + fault->reason);
    return false;
  }
  return true;
}

std::string RefusalText(const karvon::ModelNumbers& n, double step, karvon::Refusal why) {
  if (why == karvon::Refusal::kOutOfBand) return "fuera de rango (" + BandOf(n) + ")";
  return "no es múltiplo de " + Shortest(step) + " khz";
}

std::optional<karvon::ImageFormat> ParseImageFormat(std::string_view name) {
  if (name == "dat") return karvon::ImageFormat::kDataFile;
  if (name == "bin") return karvon::ImageFormat::kBinary;
  if (name == "ihex") return karvon::ImageFormat::kIntelHex;
  if (name == "srec") return karvon::ImageFormat::kSRecords;
  return std::nullopt;
}

int RunEncode(std::span<const std::string_view> args, Io& io) {
  std::string fault;
  const OptionRule rules[] = {{"model"},  {"step"},        {"plan"},
                              {"format"}, {"output", 'o'}, {"help", 'h', false}};
  auto parsed = ParseArguments(args, rules, fault);
  if (!parsed) return UsageFault(io, fault, kCommand);
  if (parsed->Has("help")) return ShowHelp(io, kHelp);

  auto model_text = parsed->Get("model");
  if (!model_text) return UsageFault(io, "falta --model (5913, 5986a, 5986b o 5907)", kCommand);
  auto model = karvon::ModelFromId(Lower(*model_text));
  if (!model)
    return UsageFault(
        io, "modelo desconocido: " + std::string(*model_text) + " (5913, 5986a, 5986b o 5907)",
        kCommand);
  const karvon::ModelNumbers n = karvon::NumbersOf(*model);
  const std::string model_name = Upper(karvon::ModelId(*model));

  auto step_text = parsed->Get("step");
  if (!step_text)
    return UsageFault(io, "falta --step (" + StepsOf(n) + " para el " + model_name + ")", kCommand);
  auto step = kit::ParseReal(*step_text);
  if (!step || karvon::CheckStep(n, *step) != karvon::Refusal::kNone)
    return UsageFault(io,
                      "paso no válido para el " + model_name + ": " + std::string(*step_text) +
                          " (" + StepsOf(n) + ")",
                      kCommand);

  karvon::ImageFormat format = karvon::ImageFormat::kBinary;
  if (auto f = parsed->Get("format")) {
    auto parsed_format = ParseImageFormat(*f);
    if (!parsed_format)
      return UsageFault(io, "formato desconocido: " + std::string(*f) + " (dat, bin, ihex o srec)",
                        kCommand);
    format = *parsed_format;
  }
  auto output_text = parsed->Get("output");
  if (!output_text || output_text->empty())
    return UsageFault(io, "falta -o ARCHIVO (- para la salida estándar)", kCommand);
  std::optional<std::string> output;
  if (*output_text != "-") output = std::string(*output_text);

  std::vector<PlannedChannel> rows;
  for (std::string_view text : parsed->positional) {
    PlannedChannel& row = rows.emplace_back();
    row.number = static_cast<long>(rows.size());
    row.channel = ParseChannel(text);
    if (!row.channel)
      row.refusal = "no es un canal: " + std::string(text) + " (se espera F o RX/TX)";
  }
  if (auto plan = parsed->Get("plan")) {
    if (plan->empty()) return UsageFault(io, "falta el nombre del plan en --plan", kCommand);
    if (!ReadPlanRows(std::string(*plan), rows, io)) return 2;
  } else if (rows.empty()) {
    return UsageFault(io, "faltan los canales (CANAL... o --plan ARCHIVO)", kCommand);
  }
  if (rows.empty()) {
    Complain(io, "el plan no tiene canales; la EPROM lleva de 1 a 16");
    return 1;
  }

  // Every channel is checked, so one run names every refusal.
  long refused = 0;
  std::vector<karvon::Channel> channels;
  for (const PlannedChannel& row : rows) {
    std::string where = "canal " + std::to_string(row.number);
    if (row.line > 0) where += " (línea " + std::to_string(row.line) + ")";
    if (!row.channel) {
      Complain(io, where + ": " + row.refusal);
      ++refused;
      continue;
    }
    const karvon::Channel ch{row.channel->rx_khz, row.channel->tx_khz};
    const karvon::ChannelWords words = karvon::ComputeChannel(n, *step, ch);
    if (!words.ok()) {
      std::string side;
      if (row.channel->duplex) side = words.where == karvon::Where::kRx ? "RX: " : "TX: ";
      Complain(io, where + ": " + side + RefusalText(n, *step, words.refusal));
      ++refused;
      continue;
    }
    channels.push_back(ch);
  }
  bool faulty = refused > 0;
  if (refused > 0)
    Complain(io, "canales rechazados: " + std::to_string(refused) + " de " +
                     std::to_string(rows.size()));
  if (rows.size() > static_cast<size_t>(karvon::kMaxChannels)) {
    const std::string count = rows.size() > kMaxPlanRows ? "más de " + std::to_string(kMaxPlanRows)
                                                         : std::to_string(rows.size());
    Complain(io, "el plan tiene " + count + " canales; la EPROM lleva de 1 a 16");
    faulty = true;
  }
  if (faulty) {
    Complain(io, "no se escribe la imagen");
    return 1;
  }
  const karvon::PlanImage image = karvon::ComputePlan(n, *step, channels);
  if (!image.ok()) {  // every check above passed: nothing is left to refuse
    Complain(io, "el plan no se puede grabar");
    return 1;
  }
  return Deliver(output, karvon::EncodeImage(image.image, format), io) ? 0 : 2;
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
             " (--base N la elige)";
    case HexFault::kAddressTwice:
      return "dirección " + AddressText(r.address) + " dada dos veces con bytes distintos";
    case HexFault::kMissingAddress:
      return "falta la dirección " + AddressText(r.address) + ": la imagen tiene 256";
    case HexFault::kAfterEnd:
      return "registros después del registro de fin";
  }
  return "registro no válido";
}

std::string_view WordName(karvon::Where e) {
  return e == karvon::Where::kTx ? "palabra de TX" : "palabra de RX";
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
        what +=
            " (los primeros 256 están en blanco: ¿--offset " + AddressText(r.blank_start) + "?)";
      break;
    case ImageFault::kNoWindow:
      what = "--offset " + AddressText(r.window) + ": el archivo tiene " + std::to_string(r.size) +
             " bytes, no 256 desde ahí";
      break;
    case ImageFault::kBlank:
      what = "EPROM en blanco: todas las direcciones llevan 0xFF (borrada)";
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
    case ImageFault::kNoChannels:
      what = "ningún canal tiene datos: todas las direcciones llevan el relleno 0x2E";
      break;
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

int RunDecode(std::span<const std::string_view> args, Io& io) {
  std::string fault;
  const OptionRule rules[] = {{"format"}, {"output", 'o'}, {"help", 'h', false}};
  auto parsed = ParseArguments(args, rules, fault);
  if (!parsed) return UsageFault(io, fault, kCommand);
  if (parsed->Has("help")) return ShowHelp(io, kHelp);
  DecodeFormat format = DecodeFormat::kText;
  if (auto f = parsed->Get("format")) {
    if (*f == "text") {
      format = DecodeFormat::kText;
    } else if (*f == "csv") {
      format = DecodeFormat::kCsv;
    } else if (*f == "json") {
      format = DecodeFormat::kJson;
    } else if (*f == "chirp") {
      format = DecodeFormat::kChirp;
    } else {
      return UsageFault(
          io, "formato desconocido: " + std::string(*f) + " (text, csv, json o chirp)", kCommand);
    }
  }
  std::optional<std::string> output;
  if (auto o = parsed->Get("output")) {
    if (o->empty()) return UsageFault(io, "falta el nombre del archivo en -o", kCommand);
    if (*o != "-") output = std::string(*o);
  }
  if (parsed->positional.size() != 1)
    return UsageFault(io, "decode lleva un ARCHIVO (- es la entrada estándar)", kCommand);

  const std::string name(parsed->positional[0]);
  const bool standard_input = name == "-";
  const std::string shown = standard_input ? "la entrada estándar" : name;
  int fd = standard_input ? io.in_fd : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Complain(io, "no se puede leer " + shown + ": " + SystemReason(errno));
    return 2;
  }
  // The largest image file is a few kilobytes; more is not read into memory.
  constexpr size_t kMaxFile = 1 << 20;
  std::string bytes;
  int err = ReadBlocks(fd, [&](std::string_view block) {
    bytes.append(block.substr(0, kMaxFile + 1 - bytes.size()));
    return bytes.size() <= kMaxFile;
  });
  if (!standard_input) ::close(fd);
  if (err) {
    Complain(io, "no se puede leer " + shown + ": " + SystemReason(err));
    return 2;
  }
  if (bytes.size() > kMaxFile) {
    Complain(io, shown + ": demasiado grande para ser una imagen de EPROM");
    return 1;
  }

  const karvon::ImageReading r =
      karvon::DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!r.ok()) {
    Complain(io, shown + FaultText(r));
    return 1;
  }

  StringSink text;
  {
    Out out(text);
    const karvon::ModelNumbers n = karvon::NumbersOf(*r.model);
    const std::string model_id(karvon::ModelId(*r.model));
    if (format == DecodeFormat::kChirp) {
      WriteChirp(r, out);
    } else {
      if (format == DecodeFormat::kText) {
        out << "Imagen: " << FormatName(r.format);
        if (!r.has_last_address) out << " (direcciones 0 a 254)";
        out << "\nModelo: KARVON " << Upper(model_id) << ", "
            << (n.family == karvon::Family::kUhf ? "UHF " : "VHF ") << BandOf(n)
            << "\nPaso:   " << Shortest(r.step_khz) << " kHz (código de referencia "
            << std::to_string(r.reference_code) << ")\n\n";
      }
      Schema schema{"KARVON · canales de una EPROM", kDecodeColumns, 4};
      auto writer = MakeWriter(format == DecodeFormat::kCsv    ? Format::kCsv
                               : format == DecodeFormat::kJson ? Format::kJson
                                                               : Format::kText,
                               out);
      writer->Begin(schema);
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
        };
        writer->Row(entry, values, nullptr, nullptr);
      }
      writer->End();
    }
    out.Flush();
  }
  return Deliver(output, text.text, io) ? 0 : 2;
}

}  // namespace

int RunKarvon(std::span<const std::string_view> args, Io& io) {
  if (args.empty()) return UsageFault(io, "falta la suborden: encode o decode", kCommand);
  if (args[0] == "--help" || args[0] == "-h") return ShowHelp(io, kHelp);
  if (args[0] == "encode") return RunEncode(args.subspan(1), io);
  if (args[0] == "decode") return RunDecode(args.subspan(1), io);
  return UsageFault(io, "suborden desconocida: " + std::string(args[0]) + " (encode o decode)",
                    kCommand);
}

}  // namespace zolan
