// The EPROM's 256 bytes in the text formats EPROM programmers load: Intel HEX
// and Motorola S-records, written and read. Both carry 16 data bytes a record
// with a checksum per record; a reader takes what other tools write too
// (upper or lower case hex, CR LF or LF, records of any length, header, count
// and start-address records, a programmer's buffer at an address other than 0)
// and says what is wrong and on which line. The end record is optional in both
// formats, since it carries nothing for the image: a file cut short shows by
// the addresses it lacks or by its broken last record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "karvon/calc/eprom.h"

namespace karvon {

// ":10000000...CC" records, then the end-of-file record ":00000001FF".
std::string WriteIntelHex(const EpromBytes& bytes);

// An S0 header record, S1 records (16-bit addresses), an S5 record count and
// the S9 end record.
std::string WriteSRecords(const EpromBytes& bytes);

enum class HexFault {
  kNone,
  kNotHex,             // a line that is not a record of the format at all
  kBadDigits,          // a character that is no hex digit, or an odd count of them
  kBadLength,          // the record's length field disagrees with its size
  kBadChecksum,        // the record's checksum does not match its bytes
  kUnknownRecord,      // a record type the format does not have
  kAddressOutOfRange,  // data outside the 256 addresses from the base
  kAddressTwice,       // an address given by two records with different bytes
  kMissingAddress,     // an address of the window that no record gives
  kAfterEnd,           // records after the end record
};

struct HexReading {
  HexFault fault = HexFault::kNone;
  int line = 0;  // 1-based line of the fault (0: the file as a whole)
  // For kAddressOutOfRange, kAddressTwice, kMissingAddress: the address as
  // the records give it (32 bits), not counted from the base.
  long address = 0;
  // The address the image's 256 bytes start at in the records; data bytes
  // outside them that a chosen base left out.
  long base = 0;
  long left_out = 0;
  EpromBytes bytes{};                   // EPROM address a is the records' base + a
  std::array<int, kEpromSize> lines{};  // the line of the record that gave each address

  bool ok() const { return fault == HexFault::kNone; }
};

// True when the text starts (after blank lines) like an Intel HEX file.
bool LooksLikeIntelHex(std::span<const uint8_t> file);
// True when it starts like an S-record file.
bool LooksLikeSRecords(std::span<const uint8_t> file);

// The image is the 256 addresses from `base`. Without one, the base is the
// lowest address any record gives, rounded down to a multiple of 256 (a
// programmer's buffer often starts at 0x8000), and a record outside that
// window is a fault; with a base given, data outside it is left out.
HexReading ReadIntelHex(std::span<const uint8_t> file, std::optional<uint32_t> base = {});
HexReading ReadSRecords(std::span<const uint8_t> file, std::optional<uint32_t> base = {});

}  // namespace karvon
