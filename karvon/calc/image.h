// A KARVON channel EPROM as a file, both ways. Encoding writes the 256 bytes
// of a plan's image in one of four formats: the generator's data file, the raw
// image, Intel HEX or S-records. Decoding takes any of these, tells them apart
// by their content, and recovers what the image holds: the synthesizer family
// and the step from the reference code every word carries, the divider numbers
// of each channel's two words, the frequencies they make and the model whose
// band those fall in. A file that cannot be an image of a plan is refused with
// what is wrong and where.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "karvon/calc/checks.h"
#include "karvon/calc/eprom.h"
#include "karvon/calc/hexfile.h"
#include "karvon/calc/model.h"
#include "karvon/calc/synth.h"

namespace karvon {

enum class ImageFormat : uint8_t {
  kDataFile,  // the generator's file: a length byte, then addresses 0 to 254
  kBinary,    // the whole EPROM, byte a for address a
  kIntelHex,
  kSRecords,
};

// The file of an image in a format. The data file leaves out address 255.
std::string EncodeImage(const EpromBytes& image, ImageFormat format);

enum class ImageFault : uint8_t {
  kNone,
  kWrongSize,       // a binary file of other than 256 bytes (`size`)
  kHexRecord,       // a text file whose records are faulty (`hex`, `line`, `address`)
  kBadByte,         // neither data (0xF0 to 0xFF) nor the unused fill (`address`, `byte`)
  kHalfChannel,     // a channel whose addresses mix data and fill (`channel`, `address`)
  kNoChannels,      // every address holds the fill
  kCodesDisagree,   // a word's reference code differs from the first word's
                    // (`address` of the word, `code`, `first_code`)
  kUnknownCode,     // a reference code no family has (`code`)
  kBadDividers,     // a word no synthesizer setting gives (`channel`, `where`, `address`)
  kOutOfBand,       // a frequency in no model's band, or outside the band the
                    // other channels are in (`channel`, `where`, `khz`, `model`)
  kStepNotOffered,  // the family's step is not one the model offers (`model`, `step_khz`)
};

// One decoded channel, numbered as the generator numbers it.
struct DecodedChannel {
  int number = 0;  // 1 to 16: addresses 16(number - 1) to 16(number - 1) + 15
  double rx_khz = 0;
  double tx_khz = 0;
  Synthesizer receive{};
  Synthesizer transmit{};

  bool duplex() const { return rx_khz != tx_khz; }
};

struct ImageReading {
  ImageFault fault = ImageFault::kNone;
  ImageFormat format = ImageFormat::kBinary;
  // Where: the EPROM address, the file's byte offset for the binary formats,
  // the record's line for the text ones (0 where it does not apply).
  long address = -1;
  long offset = -1;
  int line = 0;
  int channel = 0;
  Where where = Where::kNone;
  // What.
  HexFault hex = HexFault::kNone;
  long size = 0;
  uint8_t byte = 0;
  int code = 0;
  int first_code = 0;
  double khz = 0;

  // What the image holds (all of it when there is no fault; `model` also
  // names the band of a kOutOfBand or kStepNotOffered fault).
  EpromBytes bytes{};
  bool has_last_address = true;  // false for a data file: address 255 is not in it
  std::optional<Model> model;
  Family family = Family::kUhf;
  double step_khz = 0;
  int reference_code = 0;
  std::array<DecodedChannel, kMaxChannels> channels{};
  int channel_count = 0;

  bool ok() const { return fault == ImageFault::kNone; }
  std::span<const DecodedChannel> decoded() const {
    return std::span(channels).first(static_cast<size_t>(channel_count));
  }
};

// The format a file is in, by its content: Intel HEX or S-records by their
// first record; otherwise a 256-byte binary, which is the generator's data file
// when its first byte is the length 255 and its bytes read as one.
ImageReading DecodeImage(std::span<const uint8_t> file);

// The decoding of 256 bytes already read as an image; `last_known` false when
// address 255 is unknown.
ImageReading DecodeBytes(const EpromBytes& bytes, bool last_known);

}  // namespace karvon
