/*
 * Writes the EPROM image as Intel HEX or S-record text and reads either back. Reading goes through
 * ReadWindow, which runs a format's parser over the file once or twice, each time with a different
 * sink. LowestAddress finds where the data starts when the caller gives no base, and
 * ImageCollector then gathers the 256 bytes from the base. A parser returns just the first fault;
 * the bytes stay in the sink until Finish has checked that no address is missing.
 */
#include "karvon/calc/hexfile.h"

#include <optional>
#include <vector>

namespace karvon {
namespace {

constexpr int kRecordBytes = 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByte(std::string& out, uint8_t b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

std::optional<int> HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The bytes a run of hex digit pairs spells; none when a character is no
// digit or a digit has no partner.
std::optional<std::vector<uint8_t>> HexBytes(std::string_view digits) {
  // An even length also keeps the i + 1 below inside the view.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    auto hi = HexValue(digits[i]), lo = HexValue(digits[i + 1]);
    if (!hi || !lo) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*hi << 4 | *lo));
  }
  return bytes;
}

// Splits a file into lines without their CR LF or LF and trailing blanks.
template <typename Fn>
bool ForEachLine(std::span<const uint8_t> file, Fn&& fn) {
  // A view over the caller's bytes with nothing copied, so lines, and what FirstLine returns, last
  // as long as the file's buffer does.
  std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  int number = 0;
  while (!text.empty()) {
    // A last line without a line feed gives npos; substr then takes all that is left and the loop
    // ends.
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Blank lines count too, so a fault's number matches what a text editor shows.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (!fn(number, line)) return false;
  }
  return true;
}

std::string_view FirstLine(std::span<const uint8_t> file) {
  std::string_view first;
  // Returning true goes on to the next line, false stops; a file of blank lines leaves the result
  // empty.
  ForEachLine(file, [&](int, std::string_view line) {
    if (line.empty()) return true;
    first = line;
    return false;
  });
  return first;
}

// Collects the data bytes of the window of 256 addresses from a base and
// checks what is left over.
class ImageCollector {
 public:
  // `strict`: data outside the window is a fault rather than left out.
  ImageCollector(uint32_t base, bool strict) : base_(base), strict_(strict) {
    reading_.base = base;
  }

  HexFault Put(uint32_t address, std::span<const uint8_t> data, int line, long& fault_address) {
    for (size_t i = 0; i < data.size(); ++i) {
      const uint32_t a = address + static_cast<uint32_t>(i);
      // With base 0x8000, address 0x80FF gives index 255 and 0x8100 gives 256, the first one
      // outside. An address below the base wraps to a huge value, which the test below also turns
      // away.
      const uint64_t at = uint64_t{a} - base_;
      if (a < base_ || at >= reading_.bytes.size()) {
        if (!strict_) {
          ++reading_.left_out;
          continue;
        }
        fault_address = static_cast<long>(a);
        return HexFault::kAddressOutOfRange;
      }
      // The same byte given twice is accepted, and the later record's line is the one kept; a
      // fault needs two different values.
      if (seen_[at] && reading_.bytes[at] != data[i]) {
        fault_address = static_cast<long>(a);
        return HexFault::kAddressTwice;
      }
      seen_[at] = true;
      reading_.bytes[at] = data[i];
      reading_.lines[at] = line;
    }
    return HexFault::kNone;
  }

  HexReading Finish() {
    for (size_t a = 0; a < seen_.size(); ++a) {
      if (seen_[a]) continue;
      HexReading r = Fault(HexFault::kMissingAddress, 0, static_cast<uint32_t>(base_ + a));
      r.base = base_;
      return r;
    }
    return reading_;
  }

  static HexReading Fault(HexFault fault, int line, long address = 0) {
    HexReading r;
    r.fault = fault;
    r.line = line;
    r.address = address;
    return r;
  }

 private:
  uint32_t base_;
  bool strict_;
  HexReading reading_;
  // Tells an address that was given 0 from one not given yet.
  std::array<bool, 256> seen_{};
};

// Where data records start: the lowest address of any data byte, none when
// there is no data.
class LowestAddress {
 public:
  // Has the same signature as ImageCollector::Put, so one parser can feed either sink; it never
  // reports a fault.
  HexFault Put(uint32_t address, std::span<const uint8_t> data, int, long&) {
    if (!data.empty() && (!lowest_ || address < *lowest_)) lowest_ = address;
    return HexFault::kNone;
  }
  // The 256-byte boundary at or below it.
  uint32_t Base() const { return lowest_.value_or(0) & ~uint32_t{0xFF}; }

 private:
  // Stays empty while no data byte has come. Base is then 0, and the second pass ends with address
  // 0 missing.
  std::optional<uint32_t> lowest_;
};

// Keeps the low eight bits of the sum, which is what both formats' checksums are built on.
uint8_t Sum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

}  // namespace

std::string WriteIntelHex(const EpromBytes& bytes) {
  std::string out;
  for (int address = 0; address < static_cast<int>(bytes.size()); address += kRecordBytes) {
    // Byte count, address high, address low, type 00 for data; the data bytes follow from index 4.
    std::array<uint8_t, 4 + kRecordBytes> record{kRecordBytes, static_cast<uint8_t>(address >> 8),
                                                 static_cast<uint8_t>(address & 0xFF), 0x00};
    for (int i = 0; i < kRecordBytes; ++i) record[4 + i] = bytes[address + i];
    out += ':';
    for (uint8_t b : record) AppendByte(out, b);
    // The two's complement makes the whole record sum to 0 modulo 256. Sixteen 0x2E bytes at
    // address 0 sum with the header to 0x2F0, so the checksum is 0x10.
    AppendByte(out, static_cast<uint8_t>(-Sum(record)));
    out += '\n';
  }
  out += ":00000001FF\n";
  return out;
}

std::string WriteSRecords(const EpromBytes& bytes) {
  std::string out = "S0030000FC\n";
  int records = 0;
  for (int address = 0; address < static_cast<int>(bytes.size()); address += kRecordBytes) {
    // The count covers what follows it: 2 address bytes, 16 data bytes and the checksum, 19 or
    // 0x13.
    std::array<uint8_t, 3 + kRecordBytes> record{
        3 + kRecordBytes, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF)};
    for (int i = 0; i < kRecordBytes; ++i) record[3 + i] = bytes[address + i];
    out += "S1";
    for (uint8_t b : record) AppendByte(out, b);
    // The one's complement makes the record sum to 0xFF. Sixteen 0x2E bytes at address 0 give
    // 0x2F3, so the checksum is 0x0C.
    AppendByte(out, static_cast<uint8_t>(~Sum(record)));
    out += '\n';
    ++records;
  }
  // 256 bytes at 16 a record make 16 records, so the line reads S5030010EC.
  const std::array<uint8_t, 3> count{3, static_cast<uint8_t>(records >> 8),
                                     static_cast<uint8_t>(records & 0xFF)};
  out += "S5";
  for (uint8_t b : count) AppendByte(out, b);
  AppendByte(out, static_cast<uint8_t>(~Sum(count)));
  out += "\nS9030000FC\n";
  return out;
}

bool LooksLikeIntelHex(std::span<const uint8_t> file) {
  std::string_view first = FirstLine(file);
  return !first.empty() && first.front() == ':';
}

bool LooksLikeSRecords(std::span<const uint8_t> file) {
  std::string_view first = FirstLine(file);
  return first.size() >= 2 && first[0] == 'S' && first[1] >= '0' && first[1] <= '9';
}

namespace {

// Reads every record of an Intel HEX file, handing each data record's address
// and bytes to `sink`; the fault of the first bad record, if any.
template <typename Sink>
HexReading ParseIntelHex(std::span<const uint8_t> file, Sink& sink) {
  HexReading fault;
  bool ended = false;
  // Added to the 16-bit offset of each data record that follows; a later extended address record
  // replaces it whole.
  uint32_t base = 0;
  ForEachLine(file, [&](int number, std::string_view line) {
    if (line.empty()) return true;
    // Notes the fault with its line and returns false, which stops ForEachLine, so the first fault
    // is the one reported.
    auto failed = [&](HexFault f, long address = 0) {
      fault = ImageCollector::Fault(f, number, address);
      return false;
    };
    if (ended) return failed(HexFault::kAfterEnd);
    if (line.front() != ':') return failed(HexFault::kNotHex);
    auto bytes = HexBytes(line.substr(1));
    if (!bytes) return failed(HexFault::kBadDigits);
    const std::vector<uint8_t>& r = *bytes;
    // Five bytes surround the data: count, two address bytes, type and checksum. The end record
    // 00000001FF has count 0 and exactly those five. This must come before any other byte of the
    // record is read.
    if (r.size() < 5 || r[0] + 5u != r.size()) return failed(HexFault::kBadLength);
    if (Sum(r) != 0) return failed(HexFault::kBadChecksum);
    const uint32_t offset = uint32_t{r[1]} << 8 | r[2];
    std::span<const uint8_t> data(r.data() + 4, r[0]);
    switch (r[3]) {
      case 0x00: {
        long address = 0;
        HexFault f = sink.Put(base + offset, data, number, address);
        if (f != HexFault::kNone) return failed(f, address);
        return true;
      }
      case 0x01:
        ended = true;
        return true;
      case 0x02:  // extended segment address: paragraphs
        if (data.size() != 2) return failed(HexFault::kBadLength);
        // A segment of 0x1000 gives base 0x10000.
        base = (uint32_t{data[0]} << 8 | data[1]) << 4;
        return true;
      case 0x04:  // extended linear address: the upper 16 bits
        if (data.size() != 2) return failed(HexFault::kBadLength);
        base = (uint32_t{data[0]} << 8 | data[1]) << 16;
        return true;
      case 0x03:
      case 0x05:  // start addresses mean nothing to an EPROM
        return true;
      default:
        return failed(HexFault::kUnknownRecord);
    }
  });
  return fault;
}

// Works as ParseIntelHex does, but each record carries its full address, so no base is kept
// between lines.
template <typename Sink>
HexReading ParseSRecords(std::span<const uint8_t> file, Sink& sink) {
  HexReading fault;
  bool ended = false;
  ForEachLine(file, [&](int number, std::string_view line) {
    if (line.empty()) return true;
    auto failed = [&](HexFault f, long address = 0) {
      fault = ImageCollector::Fault(f, number, address);
      return false;
    };
    if (ended) return failed(HexFault::kAfterEnd);
    if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
      return failed(HexFault::kNotHex);
    const int type = line[1] - '0';
    auto bytes = HexBytes(line.substr(2));
    if (!bytes) return failed(HexFault::kBadDigits);
    const std::vector<uint8_t>& r = *bytes;
    // The count leaves out just itself, hence the 1: a record with count 0x13 is 20 bytes long.
    if (r.empty() || r[0] + 1u != r.size()) return failed(HexFault::kBadLength);
    if (Sum(r) != 0xFF) return failed(HexFault::kBadChecksum);
    // Address bytes by type digit: S1, S2 and S3 have 2, 3 and 4, and their end records S9, S8 and
    // S7 match them. The 0 for type 4 is never used, as that type is refused next.
    static constexpr int kAddressSize[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    if (type == 4) return failed(HexFault::kUnknownRecord);
    const size_t address_size = static_cast<size_t>(kAddressSize[type]);
    // Room for count, address and checksum; without this test the data length below could wrap
    // below zero.
    if (r.size() < 2 + address_size) return failed(HexFault::kBadLength);
    uint32_t address = 0;
    for (size_t i = 0; i < address_size; ++i) address = address << 8 | r[1 + i];
    if (type >= 1 && type <= 3) {
      // Skips the count and address and leaves out the checksum: an S1 record of 20 bytes has 20 -
      // 2 - 2 = 16 data bytes from index 3.
      std::span<const uint8_t> data(r.data() + 1 + address_size, r.size() - 2 - address_size);
      long at = 0;
      HexFault f = sink.Put(address, data, number, at);
      if (f != HexFault::kNone) return failed(f, at);
    } else if (type >= 7) {
      ended = true;
    }
    return true;  // S0 header and S5/S6 counts carry nothing for the image
  });
  return fault;
}

// Both formats alike: without a base, a first pass finds where the data
// starts; then the window from the base is collected.
template <typename Parse>
HexReading ReadWindow(std::span<const uint8_t> file, std::optional<uint32_t> base, Parse parse) {
  // Taken before the base is filled in below, since afterwards a found base looks just like a
  // given one.
  const bool strict = !base;
  if (!base) {
    LowestAddress lowest;
    // This pass meets every fault of form, so a bad checksum on a late line is reported ahead of
    // an address fault on an earlier one.
    HexReading fault = parse(file, lowest);
    if (!fault.ok()) return fault;
    // Data from 0x80F0 to 0x810F gives base 0x8000, and the strict second pass then faults at
    // 0x8100.
    base = lowest.Base();
  }
  ImageCollector image(*base, strict);
  HexReading fault = parse(file, image);
  fault.base = *base;
  if (!fault.ok()) return fault;
  return image.Finish();
}

}  // namespace

// The generic lambda lets ReadWindow call the parser with either sink type, which a plain function
// pointer could not do.
HexReading ReadIntelHex(std::span<const uint8_t> file, std::optional<uint32_t> base) {
  return ReadWindow(file, base,
                    [](std::span<const uint8_t> f, auto& sink) { return ParseIntelHex(f, sink); });
}

HexReading ReadSRecords(std::span<const uint8_t> file, std::optional<uint32_t> base) {
  return ReadWindow(file, base,
                    [](std::span<const uint8_t> f, auto& sink) { return ParseSRecords(f, sink); });
}

}  // namespace karvon
