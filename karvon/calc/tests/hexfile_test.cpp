#include "karvon/calc/hexfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace karvon {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

EpromBytes RandomImage(unsigned seed) {
  std::mt19937 rng(seed);
  EpromBytes b{};
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

TEST(HexFile, IntelHexRecordsAreSixteenBytesWithChecksumsAndAnEnd) {
  EpromBytes b{};
  for (int a = 0; a < 256; ++a) b[a] = static_cast<uint8_t>(a);
  const std::string hex = WriteIntelHex(b);
  EXPECT_EQ(hex.substr(0, 44), ":10000000000102030405060708090A0B0C0D0E0F78\n");
  EXPECT_EQ(hex.substr(hex.size() - 12), ":00000001FF\n");
  EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 17);
}

TEST(HexFile, SRecordsHaveHeaderCountAndEnd) {
  EpromBytes b{};
  b.fill(0xF0);
  const std::string s = WriteSRecords(b);
  EXPECT_EQ(s.substr(0, 11), "S0030000FC\n");
  EXPECT_NE(s.find("S5030010EC\nS9030000FC\n"), std::string::npos);
  EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 19);
}

TEST(HexFile, WhatIsWrittenReadsBack) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const EpromBytes b = RandomImage(seed);
    const std::string hex = WriteIntelHex(b), srec = WriteSRecords(b);
    ASSERT_TRUE(LooksLikeIntelHex(Bytes(hex)));
    ASSERT_TRUE(LooksLikeSRecords(Bytes(srec)));
    HexReading h = ReadIntelHex(Bytes(hex)), s = ReadSRecords(Bytes(srec));
    ASSERT_TRUE(h.ok()) << static_cast<int>(h.fault) << " line " << h.line;
    ASSERT_TRUE(s.ok()) << static_cast<int>(s.fault) << " line " << s.line;
    EXPECT_EQ(h.bytes, b);
    EXPECT_EQ(s.bytes, b);
  }
}

TEST(HexFile, OtherToolsWaysAreAccepted) {
  // Lower case, CR LF, 32-byte records, an extended linear address of 0, a
  // start address record; S-records with a text header and no end record.
  EpromBytes b{};
  for (int a = 0; a < 256; ++a) b[a] = static_cast<uint8_t>(255 - a);
  std::string hex = ":020000040000FA\r\n:0400000500000000F7\r\n";
  for (int a = 0; a < 256; a += 32) {
    char head[16];
    std::snprintf(head, sizeof head, ":20%04X00", a);
    std::string rec = head;
    unsigned sum = 0x20 + (a >> 8) + (a & 0xFF);
    for (int i = 0; i < 32; ++i) {
      char d[3];
      std::snprintf(d, sizeof d, "%02x", b[a + i]);
      rec += d;
      sum += b[a + i];
    }
    char cc[3];
    std::snprintf(cc, sizeof cc, "%02x", (0x100 - (sum & 0xFF)) & 0xFF);
    hex += rec + cc + "\r\n";
  }
  hex += ":00000001ff\r\n";
  HexReading h = ReadIntelHex(Bytes(hex));
  ASSERT_TRUE(h.ok()) << static_cast<int>(h.fault) << " line " << h.line;
  EXPECT_EQ(h.bytes, b);

  std::string srec = WriteSRecords(b);
  srec.replace(0, 10, "S00600004844521B");  // "HDR"
  srec.erase(srec.find("S9"));
  HexReading s = ReadSRecords(Bytes(srec));
  ASSERT_TRUE(s.ok()) << static_cast<int>(s.fault) << " line " << s.line;
  EXPECT_EQ(s.bytes, b);
}

// One broken file per fault, each from a good file changed in one place.
TEST(HexFile, BrokenFilesSayWhatAndWhere) {
  EpromBytes b{};
  b.fill(0x2E);
  const std::string hex = WriteIntelHex(b), srec = WriteSRecords(b);
  auto line_of = [](const std::string& text, int n) {  // offset of line n (1-based)
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
    return at;
  };
  struct Case {
    const char* what;
    std::string text;
    bool srecords;
    HexFault fault;
    int line;
    long address;
  };
  std::string bad_sum = hex;
  char& digit = bad_sum[line_of(hex, 3) + 42];  // the checksum's last digit
  digit = digit == '0' ? '1' : '0';
  std::string bad_len = hex;
  bad_len.replace(line_of(hex, 2) + 1, 2, "11");
  std::string bad_digit = hex;
  bad_digit[line_of(hex, 4) + 12] = 'G';
  std::string missing = hex;
  missing.erase(line_of(hex, 16), line_of(hex, 17) - line_of(hex, 16));
  std::string outside = hex;
  outside.insert(0, ":01010000AA54\n");
  // Above 2^31: the address as the record gives it, never a negative number.
  std::string far = ":02000004FFFFFC\n:01000400AA51\n:020000040000FA\n" + hex;
  std::string s_far = "S306FFFF0004AA4D\n" + srec;
  std::string twice = hex;
  twice.insert(0, ":0100000001FE\n");
  std::string after_end = hex + ":0100000001FE\n";
  std::string unknown = hex;
  unknown.insert(0, ":0000000BF5\n");
  std::string s_sum = srec;
  char& s_digit = s_sum[line_of(srec, 2) + 41];  // the checksum's last digit
  s_digit = s_digit == '0' ? '1' : '0';
  std::string s_len = srec;
  s_len.replace(line_of(srec, 2) + 2, 2, "14");
  std::string s_odd = srec;
  s_odd.insert(line_of(srec, 3) + 6, "A");
  std::string s_four = "S4030000FC\n" + srec;
  std::string garbage = "hola\n";
  const Case cases[] = {
      {"checksum", bad_sum, false, HexFault::kBadChecksum, 3, 0},
      {"length", bad_len, false, HexFault::kBadLength, 2, 0},
      {"digit", bad_digit, false, HexFault::kBadDigits, 4, 0},
      {"outside", outside, false, HexFault::kAddressOutOfRange, 1, 256},
      {"far outside", far, false, HexFault::kAddressOutOfRange, 2, 0xFFFF0004},
      {"twice", twice, false, HexFault::kAddressTwice, 2, 0},
      {"after end", after_end, false, HexFault::kAfterEnd, 18, 0},
      {"unknown type", unknown, false, HexFault::kUnknownRecord, 1, 0},
      {"not a record", garbage, false, HexFault::kNotHex, 1, 0},
      {"S checksum", s_sum, true, HexFault::kBadChecksum, 2, 0},
      {"S length", s_len, true, HexFault::kBadLength, 2, 0},
      {"S odd digits", s_odd, true, HexFault::kBadDigits, 3, 0},
      {"S4", s_four, true, HexFault::kUnknownRecord, 1, 0},
      {"S far outside", s_far, true, HexFault::kAddressOutOfRange, 1, 0xFFFF0004},
      {"S not a record", garbage, true, HexFault::kNotHex, 1, 0},
  };
  for (const Case& c : cases) {
    HexReading r = c.srecords ? ReadSRecords(Bytes(c.text)) : ReadIntelHex(Bytes(c.text));
    EXPECT_EQ(r.fault, c.fault) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
    EXPECT_EQ(r.address, c.address) << c.what;
  }
}

// One rule for both formats: the end record may be left out, as it carries
// nothing for the image; a file cut short lacks addresses or ends in a broken
// record.
TEST(HexFile, TheEndRecordIsOptionalInBoth) {
  const EpromBytes b = RandomImage(3);
  const std::string hex = WriteIntelHex(b), srec = WriteSRecords(b);
  const std::string hex_no_end = hex.substr(0, hex.find(":00000001FF"));
  const std::string srec_no_end = srec.substr(0, srec.find("S9"));
  // Cut two digits before a line's end: the record lacks its checksum.
  const size_t hex_record = hex.find('\n', hex.size() / 2) + 1;
  const size_t srec_record = srec.find('\n', srec.size() / 2) + 1;
  const std::string hex_cut = hex.substr(0, hex_record - 3);
  const std::string srec_cut = srec.substr(0, srec_record - 3);
  struct Case {
    const char* what;
    std::string text;
    bool srecords;
    HexFault fault;
  };
  const Case cases[] = {
      {"Intel HEX without its end", hex_no_end, false, HexFault::kNone},
      {"S-records without S9", srec_no_end, true, HexFault::kNone},
      {"Intel HEX cut in a record", hex_cut, false, HexFault::kBadLength},
      {"S-records cut in a record", srec_cut, true, HexFault::kBadLength},
      {"Intel HEX cut after a record", hex.substr(0, hex_record), false, HexFault::kNone},
      {"S-records cut after a record", srec.substr(0, srec_record), true, HexFault::kNone},
  };
  for (const Case& c : cases) {
    HexReading r = c.srecords ? ReadSRecords(Bytes(c.text)) : ReadIntelHex(Bytes(c.text));
    EXPECT_EQ(r.fault, c.fault) << c.what;
    if (!r.ok()) continue;
    // What the records give is the image's; past a cut, erased as a
    // programmer's buffer holds it.
    const auto given = std::count(r.recorded.begin(), r.recorded.end(), true);
    for (int a = 0; a < kEpromSize; ++a) {
      EXPECT_EQ(r.bytes[a], a < given ? b[a] : 0xFF) << c.what << " at " << a;
      EXPECT_EQ(r.recorded[a], a < given) << c.what << " at " << a;
      EXPECT_EQ(r.lines[a] == 0, a >= given) << c.what << " at " << a;
    }
  }
}

// A programmer that skips blank blocks leaves addresses out: they read as
// erased, whatever their place; a window with no record at all is refused.
TEST(HexFile, AddressesNoRecordGivesAreErased) {
  EpromBytes b = RandomImage(5);
  std::fill(b.begin() + 0x30, b.begin() + 0x50, 0xFF);
  std::fill(b.begin() + 0xF0, b.end(), 0xFF);
  std::string skipped;  // without the records of 0x30-0x4F and 0xF0-0xFF
  const std::string hex = WriteIntelHex(b);
  for (size_t at = 0; at < hex.size();) {
    const size_t end = hex.find('\n', at) + 1;
    const std::string record = hex.substr(at, end - at);
    if (record != ":10003000" + record.substr(9) && record.substr(3, 4) != "0030" &&
        record.substr(3, 4) != "0040" && record.substr(3, 4) != "00F0")
      skipped += record;
    at = end;
  }
  HexReading r = ReadIntelHex(Bytes(skipped));
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault);
  EXPECT_EQ(r.bytes, b);
  for (int a = 0; a < kEpromSize; ++a)
    EXPECT_EQ(r.recorded[a], !(a >= 0x30 && a < 0x50) && a < 0xF0) << a;

  r = ReadIntelHex(Bytes(hex), 0x100);
  EXPECT_EQ(r.fault, HexFault::kMissingAddress);
  EXPECT_EQ(r.address, 0x100);
  r = ReadSRecords(Bytes("S0030000FC\nS9030000FC\n"));
  EXPECT_EQ(r.fault, HexFault::kMissingAddress);
  EXPECT_EQ(r.address, 0);
}

// Text editors' and DOS's ways around the records: a byte order mark,
// indentation, blank lines, a lone CR, the DOS end-of-file byte; what may
// not follow that byte.
TEST(HexFile, TheTextAroundTheRecords) {
  const EpromBytes b = RandomImage(6);
  const std::string hex = WriteIntelHex(b), srec = WriteSRecords(b);
  std::string indented;
  for (size_t at = 0; at < hex.size();) {
    const size_t end = hex.find('\n', at) + 1;
    indented += "  \t" + hex.substr(at, end - at - 1) + " \r\n";
    at = end;
  }
  std::string lone_cr = srec;
  std::replace(lone_cr.begin(), lone_cr.end(), '\n', '\r');
  struct Case {
    const char* what;
    std::string text;
    bool srecords;
    HexFault fault;
    int line;
  };
  const Case cases[] = {
      {"DOS end", hex + "\x1A", false, HexFault::kNone, 0},
      {"S DOS end", srec + "\x1A", true, HexFault::kNone, 0},
      {"DOS end and a line end", srec + "\x1A\r\n", true, HexFault::kNone, 0},
      {"byte order mark", "\xEF\xBB\xBF" + hex, false, HexFault::kNone, 0},
      {"S byte order mark", "\xEF\xBB\xBF" + srec, true, HexFault::kNone, 0},
      {"indented", "\n\n" + indented, false, HexFault::kNone, 0},
      {"lone CR", lone_cr, true, HexFault::kNone, 0},
      {"a record after the DOS end", hex + "\x1A:00000001FF\n", false, HexFault::kAfterDosEnd, 18},
      {"a half mark", "\xEF\xBB" + hex, false, HexFault::kNotHex, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.srecords ? LooksLikeSRecords(Bytes(c.text)) : LooksLikeIntelHex(Bytes(c.text)),
              c.fault != HexFault::kNotHex);
    HexReading r = c.srecords ? ReadSRecords(Bytes(c.text)) : ReadIntelHex(Bytes(c.text));
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.line, c.line);
    if (r.ok()) {
      EXPECT_EQ(r.bytes, b);
    }
  }
}

// Pushed in any blocks, the records read as they do whole: a record split
// between two blocks, a CR LF split, the mark split.
TEST(HexFile, BlockByBlockReadsAsWhole) {
  const EpromBytes b = RandomImage(8);
  const std::string text = "\xEF\xBB\xBF" + WriteIntelHex(b);
  std::string crlf;
  for (char c : WriteSRecords(b)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::mt19937 rng(8);
  for (int trial = 0; trial < 20; ++trial) {
    for (bool s : {false, true}) {
      const std::string& t = s ? crlf : text;
      HexReader reader(s, std::nullopt);
      for (size_t at = 0; at < t.size();) {
        const size_t n = std::min<size_t>(1 + rng() % 7, t.size() - at);
        ASSERT_TRUE(reader.Feed(Bytes(t.substr(at, n))));
        at += n;
      }
      const HexReading r = reader.Finish();
      ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault) << " line " << r.line;
      EXPECT_EQ(r.bytes, b);
    }
  }
}

// Records at a base: the window of 256 from the 256-byte boundary at or below
// the lowest address, or from a base given; outside it a record is a fault,
// or with a base given is left out.
TEST(HexFile, ABaseAddress) {
  const EpromBytes b = RandomImage(4);
  // Our records moved to 0x8000 by an extended linear address of 0 and a
  // segment of 0x800 paragraphs.
  const std::string at_8000 = ":020000020800F4\n" + WriteIntelHex(b);
  HexReading r = ReadIntelHex(Bytes(at_8000));
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault);
  EXPECT_EQ(r.base, 0x8000);
  EXPECT_EQ(r.bytes, b);
  EXPECT_EQ(ReadIntelHex(Bytes(at_8000), 0x8000).bytes, b);

  // One more byte at 0x8100: outside the window found, left out of one given.
  const std::string more =
      at_8000.substr(0, at_8000.find(":00000001FF")) + ":01010000AA54\n:00000001FF\n";
  r = ReadIntelHex(Bytes(more));
  EXPECT_EQ(r.fault, HexFault::kAddressOutOfRange);
  EXPECT_EQ(r.address, 0x8100);
  EXPECT_EQ(r.line, 18);
  r = ReadIntelHex(Bytes(more), 0x8000);
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault);
  EXPECT_EQ(r.left_out, 1);
  EXPECT_EQ(r.bytes, b);
  // A base given across the records: what they lack there reads erased.
  r = ReadIntelHex(Bytes(at_8000), 0x8010);
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault);
  EXPECT_TRUE(std::equal(b.begin() + 0x10, b.end(), r.bytes.begin()));
  EXPECT_TRUE(
      std::all_of(r.bytes.end() - 0x10, r.bytes.end(), [](uint8_t x) { return x == 0xFF; }));
  EXPECT_FALSE(r.recorded[0xF0]);
  EXPECT_EQ(r.left_out, 0x10);

  // A bigger chip's buffer: the image, then blank (0xFF) records, as the
  // window's rest; any other byte there is outside the window.
  std::string buffer = WriteIntelHex(b);
  buffer.erase(buffer.find(":00000001FF"));
  EpromBytes blank;
  blank.fill(0xFF);
  const std::string blank_records = WriteIntelHex(blank);
  for (int segment = 1; segment < 4; ++segment) {
    char extended[32];
    std::snprintf(extended, sizeof extended, ":02000002%04X%02X\n", segment * 0x10,
                  (0x100 - 4 - segment * 0x10) & 0xFF);
    buffer += extended + blank_records.substr(0, blank_records.find(":00000001FF"));
  }
  r = ReadIntelHex(Bytes(buffer));
  ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault) << " line " << r.line;
  EXPECT_EQ(r.bytes, b);
  EXPECT_EQ(r.blank_outside, 3 * 256);
  r = ReadIntelHex(Bytes(buffer + ":0100F000FE11\n"));  // 0xFE at 0x3F0
  EXPECT_EQ(r.fault, HexFault::kAddressOutOfRange);
  EXPECT_EQ(r.address, 0x3F0);

  // The records' data beyond a blank window: the window found is blank, the
  // data is outside it, and where it starts is told.
  const std::string blank_then_data =
      blank_records.substr(0, blank_records.find(":00000001FF")) + at_8000;
  r = ReadIntelHex(Bytes(blank_then_data));
  EXPECT_EQ(r.fault, HexFault::kAddressOutOfRange);
  EXPECT_EQ(r.address, 0x8000);
  EXPECT_EQ(r.data_window, 0x8000);
  r = ReadIntelHex(Bytes(blank_then_data), 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.data_window, 0x8000);

  // Records past the 32 bits the addresses have.
  r = ReadIntelHex(Bytes(":02000004FFFFFC\n:02FFFF00AAAAAC\n"));
  EXPECT_EQ(r.fault, HexFault::kAddressOutOfRange);
  EXPECT_EQ(r.line, 2);
}

// The srecord tools are an implementation of both formats that owes nothing
// to ours: what we write they turn into the same 256 bytes, and what they
// write we read.
class WithSrecord : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hexfile_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Put(const std::string& name, std::span<const uint8_t> bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return p;
  }
  static std::vector<uint8_t> Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Convert(const std::string& args) {
    const std::string cmd = "srec_cat " + args + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << " (the srecord package must be installed)";
  }
  fs::path dir_;
};

TEST_F(WithSrecord, ItReadsOursAsTheSameBytes) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    const EpromBytes b = RandomImage(seed);
    fs::path hex = Put("a.hex", Bytes(WriteIntelHex(b)));
    fs::path srec = Put("a.srec", Bytes(WriteSRecords(b)));
    Convert(hex.string() + " -intel -o " + (dir_ / "h.bin").string() + " -binary");
    Convert(srec.string() + " -motorola -o " + (dir_ / "s.bin").string() + " -binary");
    const std::vector<uint8_t> want(b.begin(), b.end());
    EXPECT_EQ(Get(dir_ / "h.bin"), want);
    EXPECT_EQ(Get(dir_ / "s.bin"), want);
  }
}

TEST_F(WithSrecord, WeReadItsOutput) {
  const EpromBytes b = RandomImage(7);
  fs::path bin = Put("b.bin", b);
  struct Way {
    const char* args;
    bool srecords;
  } ways[] = {{"-intel", false},
              {"-intel -line-length=76", false},
              {"-motorola", true},
              {"-motorola -address-length=3", true},
              {"-motorola -address-length=4", true}};
  for (const Way& w : ways) {
    fs::path out = dir_ / "out.txt";
    Convert(bin.string() + " -binary -o " + out.string() + " " + w.args);
    std::vector<uint8_t> text = Get(out);
    HexReading r = w.srecords ? ReadSRecords(text) : ReadIntelHex(text);
    ASSERT_TRUE(r.ok()) << w.args << ": fault " << static_cast<int>(r.fault) << " line " << r.line;
    EXPECT_EQ(r.bytes, b) << w.args;
  }
}

}  // namespace
}  // namespace karvon
