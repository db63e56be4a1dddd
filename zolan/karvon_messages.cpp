/*
 * Turns a karvon ImageReading, or a refusal from the channel calculation, into Spanish phrases;
 * nothing is computed about channels and nothing is printed here. A readable image goes through
 * FindingsOf, which gathers the window, the rest of the dump and the address ranges as label and
 * text pairs. A failed one goes through FaultText, which picks a phrase by fault code and borrows
 * HexReason, BlankWindowText, FindingsOf and StartHint for the details. The helpers share no state
 * and use an empty string for "nothing to say", which callers test before adding punctuation.
 * Which reading fields mean something depends on the fault, format and rest codes, so each field
 * is used only under its matching case.
 */
#include "zolan/karvon_messages.h"

#include "zolan/cli.h"
#include "zolan/text.h"

namespace zolan {
namespace {

std::string Hex2(int v) {
  return HexText(static_cast<unsigned>(v), 2);
}

// A record's own address may take all of 32 bits.
std::string AddressText(long a) {
  // The 2 is not a maximum width: a window at 0x8000 still prints its last address as 0x80FF.
  return HexText(static_cast<unsigned long>(a), 2);
}

// Only the reason is returned; FaultText puts the line number in front. The switch has no default,
// so kNone reaches the generic text after it.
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
      // Window ends are inclusive, hence the - 1. The general --base tip is left out when
      // blank_start is set, because FaultText then appends StartHint, which proposes a concrete
      // address for the same option.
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

// Any value other than kTx is named as RX. The view points at a literal, so it may outlive the
// call.
std::string_view WordName(karvon::Where e) {
  return e == karvon::Where::kTx ? "palabra de TX" : "palabra de RX";
}

// Only exactly 1 takes the singular; 0 reads as plural, as in "0 ventanas".
std::string Plural(long n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Says what lies outside the 256 bytes that were read. An empty result makes FindingsOf omit the
// "resto" finding altogether.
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
      // With a window chosen by option, a count of skipped bytes takes precedence. Without one, a
      // binary file still says that the rest was not looked at, while other formats say nothing.
      if (r.left_out > 0)
        return Plural(r.left_out, "byte", "bytes") + " fuera de la ventana, sin leer";
      if (r.format == karvon::ImageFormat::kBinary) return "sin mirar";
      break;
  }
  return "";
}

}  // namespace

// The limits are held in kHz, so 400000 and 512000 come out as "400-512 MHz".
std::string BandOf(const karvon::ModelNumbers& n) {
  return NumberText(n.lowest_khz / 1000) + "-" + NumberText(n.highest_khz / 1000) + " MHz";
}

std::string StepsOf(const karvon::ModelNumbers& n) {
  std::vector<std::string> steps;
  // Offered steps are numbered from 1, so the loop includes offered_step_count itself.
  for (int i = 1; i <= n.offered_step_count; ++i)
    steps.push_back(NumberText(karvon::OfferedStep(n, i)));
  return ListChoices(steps);
}

// Call it only with a real refusal: every value but kOutOfBand, kNone included, produces the
// off-step text. Encode does so by testing words.ok() first, and adds the RX or TX prefix itself.
std::string RefusalText(const karvon::ModelNumbers& n, double step, karvon::Refusal why) {
  if (why == karvon::Refusal::kOutOfBand) return "fuera de rango (" + BandOf(n) + ")";
  return "no es múltiplo de " + NumberText(step) + " khz";
}

// kBinary leaves the switch and shares the final return, which also gives a value outside the
// enumeration a name.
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

// An empty list gives an empty string. A range whose ends are equal prints as one address, so {32,
// 32} is "0x20" and not "0x20-0x20". The decimal form separates with a bare comma, the hexadecimal
// one with a comma and a space.
std::string RangesText(const std::vector<karvon::AddressRange>& ranges, bool decimal) {
  std::string text;
  const auto address = [decimal](long a) { return decimal ? std::to_string(a) : AddressText(a); };
  for (const karvon::AddressRange& r : ranges) {
    if (!text.empty()) text += decimal ? "," : ", ";
    text += address(r.first);
    if (r.last != r.first) text.append("-").append(address(r.last));
  }
  return text;
}

std::vector<karvon::AddressRange> ErasedRanges(const karvon::ImageReading& r) {
  std::vector<karvon::AddressRange> erased = RangesOf(r, karvon::AddressUse::kErased);
  // The last address goes in as a range of its own, 0xFF to 0xFF, and is not merged with a range
  // that ends just before it.
  if (r.last_address_blank) erased.push_back({karvon::kEpromSize - 1, karvon::kEpromSize - 1});
  return erased;
}

// A window the user chose is always reported for records and binary dumps, even at address 0, so
// the output confirms the option. Otherwise a window at 0 in records, or a binary of exactly 256
// bytes, is the ordinary case and gives an empty string. For example, a 512-byte dump read at
// 0x100 by option gives "volcado binario de 512 bytes, bytes 0x100-0x1FF (--offset)".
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

// The order of the pushes is the order shown to the user, and a part with nothing to report adds
// no entry. FaultText also uses this list to explain an image in which no channel is whole.
std::vector<Finding> FindingsOf(const karvon::ImageReading& r) {
  std::vector<Finding> found;
  if (std::string where = WindowText(r); !where.empty()) found.push_back({"imagen", where});
  if (std::string rest = RestText(r); !rest.empty()) found.push_back({"resto", rest});
  if (auto erased = ErasedRanges(r); !erased.empty()) {
    std::string text = RangesText(erased, false);
    // Address 0xFF is listed as erased although channel 16 was still read, so the text explains
    // where its reference code came from.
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

namespace {

// The window of a blank reading: "los 256 bytes desde el byte 0x100
// (--offset)", "las direcciones 0x8000-0x80FF", "todas las direcciones".
std::string BlankWindowText(const karvon::ImageReading& r) {
  const bool chosen = r.rest == karvon::Rest::kChosen;
  if (r.format == karvon::ImageFormat::kIntelHex || r.format == karvon::ImageFormat::kSRecords) {
    if (r.window == 0 && !chosen) return "todas las direcciones";
    return "las direcciones " + AddressText(r.window) + "-" +
           AddressText(r.window + karvon::kEpromSize - 1) + (chosen ? " (--base)" : "");
  }
  // This must come before the size test: a chosen window covers just 256 bytes, even when the dump
  // around it is larger.
  if (chosen)
    return "los 256 bytes desde el byte " + AddressText(r.window) + " (--offset) del volcado de " +
           std::to_string(r.size) + " bytes";
  if (r.size > karvon::kEpromSize) return "los " + std::to_string(r.size) + " bytes del volcado";
  return "todas las direcciones";
}

// Where the data of a file with a blank or zero-filled start begins, and the
// option that reads the image there.
std::string StartHint(const karvon::ImageReading& r) {
  // Meaningful only when blank_start is not negative; FaultText checks that before calling.
  const std::string at = AddressText(r.blank_start);
  // Records are reached with --base and other files with --offset. For records, a start above the
  // window means that the records before it are blank; otherwise the data simply begins at another
  // address.
  if (r.format == karvon::ImageFormat::kIntelHex || r.format == karvon::ImageFormat::kSRecords)
    return std::string(r.blank_start > r.window ? " (los registros están en blanco antes de "
                                                : " (los registros tienen datos desde ") +
           at + ": ¿--base " + at + "?)";
  return std::string(r.start_fill == 0 ? " (el archivo lleva 0x00"
                                       : " (el archivo está en blanco") +
         " hasta el byte " + at + ": ¿--offset " + at + "?)";
}

}  // namespace

// The result starts with ", " or ": " so that it can follow the file name directly. It is meant
// for a reading that failed: with kNone there is no reason to print after the colon.
std::string FaultText(const karvon::ImageReading& r) {
  using karvon::ImageFault;
  std::string where;
  if (r.line > 0) where += ", línea " + std::to_string(r.line);
  // Only these two faults get the common address prefix. Others, such as kCodesDisagree and
  // kBadDividers, name the address within their own sentence, and a prefix would say it twice.
  const bool binary_place = r.fault == ImageFault::kBadByte || r.fault == ImageFault::kHalfChannel;
  // A negative address means there is none to show. The place in the file is added in decimal for
  // a data file, and in hexadecimal for a binary whose window does not start at 0.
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
      // This fault words its own start hint, about the first 256 bytes, and is therefore excluded
      // from the StartHint call at the end.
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
      // A single unused range from the first to the last address means the image is all filler,
      // which gets a plain sentence instead of a list.
      if (unused.size() == 1 && unused[0].first == 0 && unused[0].last == karvon::kEpromSize - 1) {
        what = "ningún canal tiene datos: todas las direcciones llevan el relleno 0x2E";
        break;
      }
      what = "ningún canal está entero (";
      for (const Finding& f : FindingsOf(r)) what += f.label + ": " + f.text + "; ";
      // Unused addresses are not among the findings, so they are added here to account for the
      // remaining bytes.
      if (!unused.empty()) what += "sin usar (0x2E): " + RangesText(unused, false) + "; ";
      // Each part was added with a closing "; ", so cutting two characters removes the last
      // separator before the parenthesis.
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
             (r.where == karvon::Where::kTx ? "TX " : "RX ") + FixedText(r.khz / 1000, 4) + " MHz ";
      // With a model known, its band is quoted; without one, the frequency fits no model's band.
      if (r.model) {
        what += "fuera de la banda del " + Upper(karvon::ModelId(*r.model)) + " (" +
                BandOf(karvon::NumbersOf(*r.model)) + "), el modelo de la imagen";
      } else {
        what += "fuera de la banda de todos los modelos";
      }
      break;
    }
    // Here khz carries the step, not a channel frequency, and the reading must have its model set
    // because it is dereferenced unchecked.
    case ImageFault::kStepNotOffered:
      what = "paso de " + NumberText(r.khz) + " kHz, que el " + Upper(karvon::ModelId(*r.model)) +
             " (" + BandOf(karvon::NumbersOf(*r.model)) + ") no ofrece";
      break;
  }
  if (r.blank_start >= 0 && r.fault != ImageFault::kDumpRest) what += StartHint(r);
  return where + ": " + what;
}

}  // namespace zolan
