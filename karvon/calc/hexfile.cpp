/*
 * Writes a 256-byte EPROM image as Intel HEX or S-record text, and reads such text back with the
 * place of its first fault. HexReader::Feed splits the bytes into lines, whatever the block
 * borders; Line hands each to IntelRecord or SRecord, which check it and pass its data through Put
 * and PutByte to Keep. Malformed records end the reading at once through Fail, but data outside
 * the window or given twice is merely noted, since a later record may still move the window.
 * Finish must be called after the last Feed: it reads a last line that has no line end and settles
 * those noted faults.
 */
#include "karvon/calc/hexfile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace karvon {
namespace {

// Divides 256 evenly, so the writers' inner loops stay inside the image and make 16 records.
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// DOS editors and COPY ended a text file with it.
constexpr uint8_t kDosEnd = 0x1A;
// The longest record either format has is some 520 characters; a line far
// longer is no record, and is not held whole.
constexpr size_t kLongestLine = 1024;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// The first two characters of the first line that is not blank, after a
// byte order mark.
std::string_view FirstCharacters(std::span<const uint8_t> file) {
  std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, 2);
}

// The sum modulo 256, on which both formats build their checksums.
uint8_t Sum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return static_cast<uint8_t>(sum);
}

}  // namespace

std::string WriteIntelHex(const EpromBytes& bytes) {
  std::string out;
  for (int address = 0; address < static_cast<int>(bytes.size()); address += kRecordBytes) {
    std::array<uint8_t, 4 + kRecordBytes> record{kRecordBytes, static_cast<uint8_t>(address >> 8),
                                                 static_cast<uint8_t>(address & 0xFF), 0x00};
    for (int i = 0; i < kRecordBytes; ++i) record[4 + i] = bytes[address + i];
    out += ':';
    for (uint8_t b : record) AppendByte(out, b);
    // The two's complement, so that the whole record sums to 0. Sixteen bytes of 0x2E at address 0
    // sum with the header to 0x2F0, kept as 0xF0, and the checksum is 0x10.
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
    // The length byte of an S-record also counts the address and the checksum: 2 + 16 + 1 = 19,
    // written as 13 in hex.
    std::array<uint8_t, 3 + kRecordBytes> record{
        3 + kRecordBytes, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF)};
    for (int i = 0; i < kRecordBytes; ++i) record[3 + i] = bytes[address + i];
    out += "S1";
    for (uint8_t b : record) AppendByte(out, b);
    // The one's complement here, not the two's: sixteen bytes of 0x2E at address 0 sum to 0xF3 and
    // give 0x0C.
    AppendByte(out, static_cast<uint8_t>(~Sum(record)));
    out += '\n';
    ++records;
  }
  // With 16 data records this becomes S5030010EC: 3 + 0x10 = 0x13, whose complement is 0xEC.
  const std::array<uint8_t, 3> count{3, static_cast<uint8_t>(records >> 8),
                                     static_cast<uint8_t>(records & 0xFF)};
  out += "S5";
  for (uint8_t b : count) AppendByte(out, b);
  AppendByte(out, static_cast<uint8_t>(~Sum(count)));
  out += "\nS9030000FC\n";
  return out;
}

bool LooksLikeIntelHex(std::span<const uint8_t> file) {
  return FirstCharacters(file).starts_with(':');
}

bool LooksLikeSRecords(std::span<const uint8_t> file) {
  // A lone S does not qualify. ImageFileReader::Decide relies on this and waits for the next
  // character before it chooses.
  std::string_view first = FirstCharacters(file);
  return first.size() == 2 && first[0] == 'S' && first[1] >= '0' && first[1] <= '9';
}

HexReader::HexReader(bool srecords, std::optional<uint32_t> base)
    : srecords_(srecords), chosen_(base.has_value()) {
  // HexReading starts with zeros, while an address no record gives must read as erased.
  reading_.bytes.fill(0xFF);
  if (base) reading_.base = *base;
}

// Returns false so that a caller can return the call itself. The stored fault also makes later
// Feed calls stop at once.
bool HexReader::Fail(HexFault fault, long address) {
  reading_.fault = fault;
  reading_.line = number_;
  reading_.address = address;
  return false;
}

bool HexReader::Feed(std::span<const uint8_t> block) {
  if (!reading_.ok()) return false;
  size_t i = 0;
  // A byte order mark starts the first line only.
  while (!bom_done_ && i < block.size()) {
    // Matched bytes are counted, not stored, so a mark split over two blocks is still recognised.
    // When the match breaks off, as in EF BB 3A, the two bytes go back into the line and the loop
    // below takes the third. The cast matters where char is signed: 0xEF as an unsigned value
    // would not equal the mark's first character.
    if (static_cast<char>(block[i]) != kByteOrderMark[bom_seen_]) {
      bom_done_ = true;
      line_.assign(kByteOrderMark.substr(0, bom_seen_));
      break;
    }
    ++i;
    if (++bom_seen_ == kByteOrderMark.size()) bom_done_ = true;
  }
  for (; i < block.size(); ++i) {
    const char c = static_cast<char>(block[i]);
    const bool line_end = c == '\n' || c == '\r';
    if (dos_end_) {
      if (line_end || static_cast<uint8_t>(c) == kDosEnd) continue;
      ++number_;  // the line the bytes are on
      return Fail(HexFault::kAfterDosEnd);
    }
    if (line_end) {
      // CR LF is one line end; a lone CR another.
      const bool lf_of_crlf = c == '\n' && after_cr_;
      // Updated after the test above has used the old value. It outlives the call, so a CR at the
      // end of one block and the LF opening the next still count as one line.
      after_cr_ = c == '\r';
      if (lf_of_crlf) continue;
      ++number_;
      if (!Line(Trimmed(line_))) return false;
      line_.clear();
      continue;
    }
    after_cr_ = false;
    if (static_cast<uint8_t>(c) == kDosEnd) {
      // The text before this byte stays in the line buffer, and Finish reads it as the last line.
      dos_end_ = true;
      continue;
    }
    if (line_.size() == kLongestLine) {
      ++number_;
      return Fail(IsBlank(line_.front()) || line_.front() == ':' || line_.front() == 'S'
                      ? HexFault::kBadLength
                      : HexFault::kNotHex);
    }
    line_ += c;
  }
  return true;
}

bool HexReader::Line(std::string_view line) {
  // Tested before the end record, so blank lines may follow that record.
  if (line.empty()) return true;
  if (ended_) return Fail(HexFault::kAfterEnd);
  return srecords_ ? SRecord(line) : IntelRecord(line);
}

bool HexReader::IntelRecord(std::string_view line) {
  if (line.front() != ':') return Fail(HexFault::kNotHex);
  auto bytes = HexBytes(line.substr(1));
  if (!bytes) return Fail(HexFault::kBadDigits);
  const std::vector<uint8_t>& r = *bytes;
  // Five bytes surround the data: length, two of address, type and checksum. A record with length
  // 0x10 must therefore have 21.
  if (r.size() < 5 || r[0] + 5u != r.size()) return Fail(HexFault::kBadLength);
  if (Sum(r) != 0) return Fail(HexFault::kBadChecksum);
  const uint32_t offset = uint32_t{r[1]} << 8 | r[2];
  std::span<const uint8_t> data(r.data() + 4, r[0]);
  switch (r[3]) {
    case 0x00:
      // Added in 64 bits, so that data running past 0xFFFFFFFF is noticed in Put instead of
      // wrapping to address 0.
      return Put(uint64_t{segment_} + offset, data);
    case 0x01:
      ended_ = true;
      return true;
    case 0x02:  // extended segment address: paragraphs
      if (data.size() != 2) return Fail(HexFault::kBadLength);
      // 0x1000 gives 0x10000. Types 02 and 04 share this field, so the later record replaces the
      // earlier one.
      segment_ = (uint32_t{data[0]} << 8 | data[1]) << 4;
      return true;
    case 0x04:  // extended linear address: the upper 16 bits
      if (data.size() != 2) return Fail(HexFault::kBadLength);
      segment_ = (uint32_t{data[0]} << 8 | data[1]) << 16;
      return true;
    case 0x03:
    case 0x05:  // start addresses mean nothing to an EPROM
      return true;
    default:
      return Fail(HexFault::kUnknownRecord);
  }
}

bool HexReader::SRecord(std::string_view line) {
  if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
    return Fail(HexFault::kNotHex);
  const int type = line[1] - '0';
  auto bytes = HexBytes(line.substr(2));
  if (!bytes) return Fail(HexFault::kBadDigits);
  const std::vector<uint8_t>& r = *bytes;
  if (r.empty() || r[0] + 1u != r.size()) return Fail(HexFault::kBadLength);
  if (Sum(r) != 0xFF) return Fail(HexFault::kBadChecksum);
  // Indexed by record type. For S5 and S6 it is the size of the count, which stands in the
  // address's place; the 0 belongs to S4, refused next.
  static constexpr int kAddressSize[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
  if (type == 4) return Fail(HexFault::kUnknownRecord);
  const size_t address_size = static_cast<size_t>(kAddressSize[type]);
  // The 2 stands for the length byte and the checksum. An S1 record of 20 bytes thus leaves 20 - 2
  // - 2 = 16 of data.
  if (r.size() < 2 + address_size) return Fail(HexFault::kBadLength);
  uint32_t address = 0;
  for (size_t i = 0; i < address_size; ++i) address = address << 8 | r[1 + i];
  if (type >= 1 && type <= 3)
    return Put(address, std::span(r.data() + 1 + address_size, r.size() - 2 - address_size));
  if (type >= 7) ended_ = true;
  return true;  // S0 header and S5/S6 counts carry nothing for the image
}

bool HexReader::Put(uint64_t address, std::span<const uint8_t> data) {
  for (size_t i = 0; i < data.size(); ++i) {
    const uint64_t a = address + i;
    if (a > 0xFFFFFFFF) return Fail(HexFault::kAddressOutOfRange, 0xFFFFFFFF);
    PutByte(static_cast<uint32_t>(a), data[i]);
  }
  return true;
}

void HexReader::PutByte(uint32_t address, uint8_t byte) {
  // Rounds down to a multiple of 256: 0x8012 falls in window 0x8000.
  const uint32_t window = address & ~uint32_t{0xFF};
  const bool blank = byte == 0xFF;
  if (!blank && (reading_.data_window < 0 || window < reading_.data_window))
    reading_.data_window = window;
  if (chosen_) {
    // Below the base this subtraction wraps to a huge number; the test that follows leaves such a
    // byte out.
    const uint64_t at = uint64_t{address} - static_cast<uint64_t>(reading_.base);
    if (address < reading_.base || at >= kEpromSize) {
      ++reading_.left_out;
    } else {
      Keep(static_cast<uint32_t>(at), byte);
    }
    return;
  }
  if (blank) ++blank_bytes_;
  if (!blank && first_data_.line == 0) first_data_ = {number_, address};
  if (!window_ || window < *window_) MoveWindow(window);
  if (window == *window_) {
    if (blank) ++blank_in_window_;
    Keep(address - window, byte);
  } else if (!blank && outside_.line == 0) {
    outside_ = {number_, address};
  }
}

// A lower window than any before: all that came before lies outside it, so
// the first byte other than 0xFF outside it is the first of the file (unless
// that is the byte that moves it).
void HexReader::MoveWindow(uint32_t window) {
  window_ = window;
  reading_.base = window;
  reading_.bytes.fill(0xFF);
  reading_.lines.fill(0);
  reading_.recorded.fill(false);
  twice_ = {};
  blank_in_window_ = 0;
  outside_ =
      first_data_.line != 0 && (static_cast<uint32_t>(first_data_.address) & ~0xFFu) != window
          ? first_data_
          : Place{};
}

void HexReader::Keep(uint32_t at, uint8_t byte) {
  // A repeat with the same byte is accepted and takes the later line. A recorded 0xFF counts as
  // given, so another value after it is a conflict; the first byte stays.
  if (reading_.recorded[at] && reading_.bytes[at] != byte) {
    if (twice_.line == 0) twice_ = {number_, static_cast<long>(reading_.base + at)};
    return;
  }
  reading_.recorded[at] = true;
  reading_.bytes[at] = byte;
  reading_.lines[at] = number_;
}

HexReading HexReader::Finish() {
  if (reading_.ok() && !line_.empty()) {
    ++number_;
    if (Line(Trimmed(line_))) line_.clear();
  }
  if (!reading_.ok()) {
    // A fresh reading, so no half-filled image goes out with the fault.
    HexReading fault;
    fault.fault = reading_.fault;
    fault.line = reading_.line;
    fault.address = reading_.address;
    fault.base = reading_.base;
    fault.data_window = reading_.data_window;
    return fault;
  }
  // The first fault in the file's order, as a reader of the window alone
  // would meet it.
  Place place;
  HexFault fault = HexFault::kNone;
  if (outside_.line != 0) {
    place = outside_;
    fault = HexFault::kAddressOutOfRange;
  }
  if (twice_.line != 0 && (place.line == 0 || twice_.line < place.line)) {
    place = twice_;
    fault = HexFault::kAddressTwice;
  }
  // Reached, for instance, when a file has nothing but an end record, or a chosen base lies away
  // from all data. The line stays 0, meaning the whole file.
  if (fault == HexFault::kNone &&
      std::none_of(reading_.recorded.begin(), reading_.recorded.end(), [](bool r) { return r; })) {
    fault = HexFault::kMissingAddress;
    place.address = reading_.base;
  }
  if (fault != HexFault::kNone) {
    HexReading r;
    r.fault = fault;
    r.line = place.line;
    r.address = place.address;
    r.base = reading_.base;
    r.data_window = reading_.data_window;
    return r;
  }
  // Stays 0 with a chosen base, since PutByte returns before it counts blanks.
  reading_.blank_outside = blank_bytes_ - blank_in_window_;
  return reading_;
}

HexReading ReadIntelHex(std::span<const uint8_t> file, std::optional<uint32_t> base) {
  HexReader reader(false, base);
  // The result can be ignored, because the reader keeps the fault and Finish returns it.
  reader.Feed(file);
  return reader.Finish();
}

HexReading ReadSRecords(std::span<const uint8_t> file, std::optional<uint32_t> base) {
  HexReader reader(true, base);
  reader.Feed(file);
  return reader.Finish();
}

}  // namespace karvon
