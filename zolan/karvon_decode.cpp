// zolan karvon decode: the channels of an EPROM image in any of the formats
// encode writes, and of EPROMs read out of radios, back into a plan; what
// else the reading found beside them.
#include <optional>
#include <string>
#include <vector>

#include "karvon/calc/eprom.h"
#include "karvon/calc/image.h"
#include "karvon/calc/model.h"
#include "zolan/cli.h"
#include "zolan/delivery.h"
#include "zolan/input.h"
#include "zolan/karvon.h"
#include "zolan/karvon_messages.h"
#include "zolan/text.h"

namespace zolan {
namespace {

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
  const std::string step = FixedText(r.step_khz, 2);
  const std::string comment = "KARVON " + Upper(karvon::ModelId(*r.model));
  for (const karvon::DecodedChannel& ch : r.decoded()) {
    const double offset = ch.tx_khz - ch.rx_khz;
    out.Int(ch.number) << ",CANAL " << std::to_string(ch.number) << ','
                       << FixedText(ch.rx_khz / 1000, 6) << ','
                       << (offset > 0   ? "+"
                           : offset < 0 ? "-"
                                        : "")
                       << ',' << FixedText((offset < 0 ? -offset : offset) / 1000, 6)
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
        << "\nPaso:   " << NumberText(r.step_khz) << " kHz (código de referencia "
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

const KarvonSubcommand kKarvonDecode{kDecodeOptions, Decode};

}  // namespace zolan
