// A KARVON channel EPROM as a file, both ways. Encoding writes the 256 bytes
// of a plan's image in one of four formats: the generator's data file, the raw
// image, Intel HEX or S-records. Decoding takes any of these, tells them apart
// by their content, and recovers what the image holds: the synthesizer family
// and the step from the reference code every word carries, the divider numbers
// of each channel's two words, the frequencies they make and the model whose
// band those fall in. A file that cannot be an image of a plan is refused with
// what is wrong and where.
//
// EPROMs read out of radios come as programmers read them: a chip erased from
// some address on (or a channel of it), which reads 0xFF there; the dump of a
// bigger EPROM with the 256 bytes at its start and the rest blank or mirror
// copies; Intel HEX or S-records from a programmer's buffer at a base address.
// The reading recovers the intact channels and says what else it found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "karvon/calc/checks.h"
#include "karvon/calc/eprom.h"
#include "karvon/calc/hexfile.h"
#include "karvon/calc/model.h"
#include "karvon/calc/synth.h"

namespace karvon {

// What an EPROM reads where it is blank (erased, or never programmed).
inline constexpr uint8_t kErasedByte = 0xFF;
// The dumps of bigger EPROMs that are read: whole windows of 256 bytes.
inline constexpr long kSmallestDump = 512;
inline constexpr long kLargestDump = 65536;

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
  kWrongSize,       // a binary file of other than 256 bytes that is no EPROM's dump (`size`)
  kDumpRest,        // a bigger EPROM's dump whose rest is neither blank nor copies of its
                    // first 256 bytes (`size`, `offset` of the first byte that is neither,
                    // `blank_start` when the first 256 are blank)
  kNoWindow,        // a chosen window that the file does not hold whole (`size`, `window`)
  kHexRecord,       // a text file whose records are faulty (`hex`, `line`, `address`)
  kBadByte,         // neither data (0xF0 to 0xFF) nor the unused fill (`address`, `byte`)
  kHalfChannel,     // a channel whose addresses mix data and fill (`channel`, `address`)
  kBlank,           // every address holds 0xFF: a blank (erased) chip
  kNoChannels,      // no channel is intact (`use` says what the addresses hold)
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

// What an address of the image holds.
enum class AddressUse : uint8_t {
  kChannel,     // a decoded channel's
  kUnused,      // the fill (0x2E) of a channel never entered
  kErased,      // 0xFF where no synthesizer word has it: the chip is blank there
  kUnreadable,  // neither a channel nor erased: what erasure left of a channel
};

// A run of addresses, both ends included.
struct AddressRange {
  int first = 0;
  int last = 0;
};

// Where the image's 256 bytes were in a file that holds more.
enum class Rest : uint8_t {
  kNone,     // the file is the image alone
  kBlank,    // a bigger EPROM's dump, the rest blank (0xFF)
  kMirrors,  // a bigger EPROM's dump, the rest copies of the 256 bytes
  kMixed,    // a bigger EPROM's dump, the rest copies and blank windows
  kChosen,   // the window was chosen; the rest was not looked at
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
  // Where the file's data starts past a blank (0xFF) or zero-filled start,
  // when the window read lies in that start: the --offset or base that reads
  // it (-1: none). `start_fill` is what fills the start.
  long blank_start = -1;
  uint8_t start_fill = 0xFF;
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

  // What else was found (also for kNoChannels).
  std::array<AddressUse, kEpromSize> use{};
  // Address 255 of a binary image held 0xFF, as a chip programmed from the
  // generator's data file (which does not carry it) leaves it, and channel 16
  // was read with the code the other words carry.
  bool last_address_blank = false;
  // Where the 256 bytes were: `window` is the offset of a binary dump or the
  // base address of the records; `size` the bytes of a binary file.
  long window = 0;
  Rest rest = Rest::kNone;
  int mirror_copies = 0;  // kMirrors, kMixed: windows of the rest equal to the image
  int blank_windows = 0;  // kBlank, kMixed: windows of the rest all 0xFF
  long left_out = 0;      // records' data bytes outside a chosen base
  // Addresses of the records' window that no record gives: read as 0xFF,
  // as a programmer's buffer holds them.
  std::vector<AddressRange> unrecorded;

  bool ok() const { return fault == ImageFault::kNone; }
  std::span<const DecodedChannel> decoded() const {
    return std::span(channels).first(static_cast<size_t>(channel_count));
  }
};

// The runs of addresses that hold `what`, in address order.
std::vector<AddressRange> RangesOf(const ImageReading& r, AddressUse what);

// The format a file is in, by its content: Intel HEX or S-records by their
// first record (after a UTF-8 byte order mark and blanks); otherwise binary:
// 256 bytes, which are the generator's data file when the first is the
// length 255 and they read as one (and show no erasure, which the generator
// never writes); or the dump of a bigger EPROM, 512 to 65536 bytes in whole
// windows of 256, read from its first window. `window` chooses the 256 bytes
// by hand: the offset in a binary file (read as a raw image, the rest
// unchecked) or the base address of the records.
ImageReading DecodeImage(std::span<const uint8_t> file, std::optional<uint32_t> window = {});

// The same decoding pushed in block by block: it holds no more than a
// dump's 64 KiB of a binary file (and the window chosen), and a line and
// the window of records, whatever the file's size.
class ImageFileReader {
 public:
  explicit ImageFileReader(std::optional<uint32_t> window = {}) : window_(window) {}
  // False once nothing more of the file can change the reading.
  bool Feed(std::span<const uint8_t> block);
  ImageReading Finish();
  // Known once the first character that is not blank has come (or at
  // Finish): the file is records of this format.
  std::optional<ImageFormat> records() const;

 private:
  enum class Kind : uint8_t { kUndecided, kIntelHex, kSRecords, kBinary };
  void Decide(bool at_end);
  void FeedBinary(std::span<const uint8_t> block);
  ImageReading FinishBinary();
  ImageReading FinishRecords();

  std::optional<uint32_t> window_;
  Kind kind_ = Kind::kUndecided;
  std::vector<uint8_t> head_;  // the file's first bytes, up to a dump's size
  EpromBytes chosen_{};        // a binary file's window chosen by hand
  long size_ = 0;
  long data_window_ = -1;  // the first window of 256 with a byte neither 0xFF nor 0x00
  uint8_t start_fill_ = 0xFF;
  std::optional<HexReader> hex_;
};

// The decoding of 256 bytes already read as an image; `last_known` false when
// address 255 is unknown.
ImageReading DecodeBytes(const EpromBytes& bytes, bool last_known);

}  // namespace karvon
