// The EPROM's 256 bytes in the text formats EPROM programmers load: Intel HEX
// and Motorola S-records, written and read. Both carry 16 data bytes a record
// with a checksum per record; a reader takes what other tools write too
// (upper or lower case hex, CR LF or LF, records of any length, header, count
// and start-address records, a programmer's buffer at an address other than 0)
// and says what is wrong and on which line. The end record is optional in both
// formats, since it carries nothing for the image: a file cut short shows by
// its broken last record, or reads as a chip erased past its last record.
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
  kAddressOutOfRange,  // data other than 0xFF outside the 256 addresses from the
                       // base, or data past the 32-bit address space
  kAddressTwice,       // an address given by two records with different bytes
  kMissingAddress,     // no record gives any address of the window (`address`: its start)
  kAfterEnd,           // records after the end record
  kAfterDosEnd,        // bytes other than line ends after a DOS end-of-file byte (0x1A)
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
  // Without a base: the bytes outside the window that are 0xFF, the blank
  // rest of a bigger chip's buffer.
  long blank_outside = 0;
  // The lowest 256-byte boundary below data other than 0xFF: where the image
  // is when the window is blank (-1 when no record holds such data).
  long data_window = -1;
  // As a programmer's buffer reads: an address no record gives is erased,
  // 0xFF, with line 0 and `recorded` false.
  EpromBytes bytes{};                   // EPROM address a is the records' base + a
  std::array<int, kEpromSize> lines{};  // the line of the record that gave each address
  std::array<bool, kEpromSize> recorded{};

  bool ok() const { return fault == HexFault::kNone; }
};

// True when the text starts (after a UTF-8 byte order mark and blanks) like
// an Intel HEX file.
bool LooksLikeIntelHex(std::span<const uint8_t> file);
// True when it starts like an S-record file.
bool LooksLikeSRecords(std::span<const uint8_t> file);

// The image is the 256 addresses from `base`, filled with 0xFF where no
// record gives one, as a programmer's buffer is. Without a base, the base is
// the lowest address any record gives, rounded down to a multiple of 256 (a
// programmer's buffer often starts at 0x8000); data outside that window is a
// fault unless it is 0xFF (the blank rest of a bigger chip). With a base
// given, data outside it is left out. A UTF-8 byte order mark, blanks around
// a record and a DOS end-of-file byte (0x1A) at the end are ignored.
HexReading ReadIntelHex(std::span<const uint8_t> file, std::optional<uint32_t> base = {});
HexReading ReadSRecords(std::span<const uint8_t> file, std::optional<uint32_t> base = {});

// The same reading pushed in block by block, as the bytes arrive: it holds
// the 256-byte window and one line, whatever the size of the file.
class HexReader {
 public:
  HexReader(bool srecords, std::optional<uint32_t> base);
  // False once the file is found faulty: the rest need not be read.
  bool Feed(std::span<const uint8_t> block);
  HexReading Finish();

 private:
  struct Place {
    int line = 0;
    long address = -1;
  };
  bool Fail(HexFault fault, long address = 0);
  bool Line(std::string_view line);
  bool IntelRecord(std::string_view line);
  bool SRecord(std::string_view line);
  bool Put(uint64_t address, std::span<const uint8_t> data);
  void PutByte(uint32_t address, uint8_t byte);
  void MoveWindow(uint32_t window);
  void Keep(uint32_t at, uint8_t byte);

  bool srecords_;
  bool chosen_;
  HexReading reading_;
  std::string line_;
  int number_ = 0;
  size_t bom_seen_ = 0;
  bool bom_done_ = false;
  bool dos_end_ = false;
  bool ended_ = false;
  bool after_cr_ = false;
  uint32_t segment_ = 0;  // Intel HEX: the extended segment or linear address
  // The window without a base: the lowest one any byte falls in so far.
  std::optional<uint32_t> window_;
  Place first_data_;          // the first byte other than 0xFF in the file
  Place outside_;             // the first byte other than 0xFF outside the window
  Place twice_;               // the first address given twice with different bytes
  long blank_bytes_ = 0;      // 0xFF bytes in the whole file
  long blank_in_window_ = 0;  // of them, in the window
};

}  // namespace karvon
