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
    int line, address;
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
  std::string twice = hex;
  twice.insert(0, ":0100000001FE\n");
  std::string no_end = hex.substr(0, line_of(hex, 17));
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
      {"missing address", missing, false, HexFault::kMissingAddress, 0, 240},
      {"outside", outside, false, HexFault::kAddressOutOfRange, 1, 256},
      {"twice", twice, false, HexFault::kAddressTwice, 2, 0},
      {"no end", no_end, false, HexFault::kNoEndRecord, 0, 0},
      {"after end", after_end, false, HexFault::kAfterEnd, 18, 0},
      {"unknown type", unknown, false, HexFault::kUnknownRecord, 1, 0},
      {"not a record", garbage, false, HexFault::kNotHex, 1, 0},
      {"S checksum", s_sum, true, HexFault::kBadChecksum, 2, 0},
      {"S length", s_len, true, HexFault::kBadLength, 2, 0},
      {"S odd digits", s_odd, true, HexFault::kBadDigits, 3, 0},
      {"S4", s_four, true, HexFault::kUnknownRecord, 1, 0},
      {"S not a record", garbage, true, HexFault::kNotHex, 1, 0},
  };
  for (const Case& c : cases) {
    HexReading r = c.srecords ? ReadSRecords(Bytes(c.text)) : ReadIntelHex(Bytes(c.text));
    EXPECT_EQ(r.fault, c.fault) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
    EXPECT_EQ(r.address, c.address) << c.what;
  }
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
