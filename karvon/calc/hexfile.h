// The EPROM's 256 bytes in the text formats EPROM programmers load: Intel HEX
// and Motorola S-records, written and read. Both carry 16 data bytes a record
// with a checksum per record; a reader takes what other tools write too
// (upper or lower case hex, CR LF or LF, records of any length, header, count
// and start-address records) and says what is wrong and on which line.
#pragma once

#include <array>
#include <cstdint>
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
  kAddressOutOfRange,  // data outside addresses 0 to 255
  kAddressTwice,       // an address given by two records with different bytes
  kMissingAddress,     // an address of 0 to 255 that no record gives
  kNoEndRecord,        // an Intel HEX file that stops before its end-of-file record
  kAfterEnd,           // records after the end record
};

struct HexReading {
  HexFault fault = HexFault::kNone;
  int line = 0;     // 1-based line of the fault (0: the file as a whole)
  int address = 0;  // for kAddressOutOfRange, kAddressTwice, kMissingAddress
  EpromBytes bytes{};
  std::array<int, kEpromSize> lines{};  // the line of the record that gave each address

  bool ok() const { return fault == HexFault::kNone; }
};

// True when the text starts (after blank lines) like an Intel HEX file.
bool LooksLikeIntelHex(std::span<const uint8_t> file);
// True when it starts like an S-record file.
bool LooksLikeSRecords(std::span<const uint8_t> file);

HexReading ReadIntelHex(std::span<const uint8_t> file);
HexReading ReadSRecords(std::span<const uint8_t> file);

}  // namespace karvon
