// Images as programmers read EPROMs out of radios: chips erased in part,
// dumps of bigger EPROMs, and text files from a programmer's buffer at a base
// address. Every fixture is a generator's image changed the way a chip or a
// programmer changes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvon/calc/image.h"

namespace karvon {
namespace {

namespace fs = std::filesystem;

// The span points into the string and owns nothing, so the string must outlive it. The callers
// keep the text in a named local while DecodeImage reads it.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The check is EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A plan
// that fails marks the test as failed, and the image is still returned.
EpromBytes ImageOf(Model m, double step, std::span<const Channel> plan) {
  const PlanImage image = ComputePlan(NumbersOf(m), step, plan);
  EXPECT_TRUE(image.ok());
  return image.image;
}

// A plan of `count` simplex channels 1 MHz apart from `first`.
std::vector<Channel> Plan(double first, int count) {
  // Frequencies are in kHz: Plan(450000, 3) gives 450000, 451000 and 452000. A count of zero gives
  // an empty plan.
  std::vector<Channel> plan;
  for (int k = 0; k < count; ++k) plan.push_back(Simplex(first + 1000.0 * k));
  return plan;
}

// Both ends are included, so Erase(image, 0xFF, 0xFF) blanks one byte. There is no bounds check:
// `to` may be at most 0xFF, where to + 1 = 256 lands on image.end().
void Erase(EpromBytes& image, int from, int to) {
  std::fill(image.begin() + from, image.begin() + to + 1, kErasedByte);
}

// Joins the ranges as decimal pairs, ends included, in the order given: "0-5 16-255". One address
// gives "255-255" and no ranges give "". The tests erase by hex address, so 0x25 there shows up as
// 37 here.
std::string Text(const std::vector<AddressRange>& ranges) {
  std::string s;
  for (const AddressRange& r : ranges) {
    if (!s.empty()) s += ' ';
    s += std::to_string(r.first);
    s += '-';
    s += std::to_string(r.last);
  }
  return s;
}

// Keeps the order of decoded(), so comparing the result with a list checks order as well as
// membership.
std::vector<int> Numbers(const ImageReading& r) {
  std::vector<int> n;
  for (const DecodedChannel& ch : r.decoded()) n.push_back(ch.number);
  return n;
}

// Both ends are included: Range(2, 16) has 15 numbers. It is empty when `from` is above `to`.
std::vector<int> Range(int from, int to) {
  std::vector<int> n;
  for (int k = from; k <= to; ++k) n.push_back(k);
  return n;
}

TEST(KarvonReadout, PartlyErasedChipsGiveTheirIntactChannels) {
  // The plans stay in named vectors because the loop at the end compares decoded frequencies with
  // them.
  const std::vector<Channel> three = Plan(450000, 3), sixteen = Plan(450000, 16);
  const EpromBytes uhf3 = ImageOf(Model::k5913, 12.5, three);
  const EpromBytes uhf16 = ImageOf(Model::k5913, 12.5, sixteen);
  // 10 kHz on the 5913: every word holds 15 in position 6, so a blank
  // address 255 follows a data byte 0xFF.
  const EpromBytes uhf16_10 = ImageOf(Model::k5913, 10, sixteen);
  // 150.075 MHz on the 5986A: address 0 holds 0xFF as data.
  const std::vector<Channel> vhf_plan = Plan(150075, 4);
  const EpromBytes vhf4 = ImageOf(Model::k5986a, 5, vhf_plan);
  // The case with data 0xFF at address 0 means something only while this holds, so the test stops
  // here if the encoding of 150.075 MHz gives another byte.
  ASSERT_EQ(vhf4[0], 0xFF);

  // A channel takes 16 addresses, so channel 3 is 0x20 to 0x2F. Erasing from 0x25 cuts it: 32-36
  // still hold data but belong to no whole channel and are expected as unreadable, while channels
  // 1 and 2 survive.
  EpromBytes from_0x25 = uhf3;
  Erase(from_0x25, 0x25, 0xFF);
  EpromBytes middle = uhf16;
  Erase(middle, 0x40, 0x4F);
  EpromBytes first = uhf16;
  Erase(first, 0x00, 0x0F);
  // Channel 16 is 0xF0 to 0xFF. Losing its last five bytes costs the channel, whereas losing
  // address 255 alone, as in `last` below, leaves it readable and sets last_address_blank instead.
  EpromBytes from_0xfb = uhf16;
  Erase(from_0xfb, 0xFB, 0xFF);
  EpromBytes last = uhf16;
  Erase(last, 0xFF, 0xFF);
  EpromBytes last_10 = uhf16_10;
  Erase(last_10, 0xFF, 0xFF);
  // With three channels address 255 belongs to an unused channel, so its 0xFF counts as plain
  // erasure, "255-255", and last_address_blank stays false.
  EpromBytes few_last = uhf3;
  Erase(few_last, 0xFF, 0xFF);
  EpromBytes vhf_third = vhf4;
  Erase(vhf_third, 0x20, 0x2F);
  // Channel 2 spans 0x10 to 0x1F with its transmit word in the upper eight bytes. The receive word
  // at 16-23 is whole, yet it is expected as unreadable because the channel needs both words.
  EpromBytes transmit_word = uhf3;
  Erase(transmit_word, 0x18, 0x1F);
  // Runs of 0xFF over position 7 of a word but not over position 5: no
  // code has 15 there either (position 7 is at most 3).
  EpromBytes position_7 = uhf3;
  Erase(position_7, 0x1F, 0x1F);
  EpromBytes positions_6_7 = uhf3;
  Erase(positions_6_7, 0x0E, 0x0F);

  // `erased` and `unreadable` are C strings, but EXPECT_EQ compares their contents, since the
  // other side is the std::string from Text.
  struct Case {
    const char* what;
    EpromBytes image;
    std::vector<int> channels;
    const char* erased;
    const char* unreadable;
    bool last_blank;
  };
  const Case cases[] = {
      {"erased from 0x25", from_0x25, {1, 2}, "37-255", "32-36", false},
      {"channel 5 erased",
       middle,
       {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       "64-79",
       "",
       false},
      {"channel 1 erased", first, Range(2, 16), "0-15", "", false},
      {"erased from 0xFB", from_0xfb, Range(1, 15), "251-255", "240-250", false},
      {"channel 2's transmit word", transmit_word, {1, 3}, "24-31", "16-23", false},
      {"position 7 of channel 2's transmit word", position_7, {1, 3}, "31-31", "16-30", false},
      {"positions 6 and 7 of channel 1's transmit word",
       positions_6_7,
       {2, 3},
       "14-15",
       "0-13",
       false},
      {"address 255 blank", last, Range(1, 16), "", "", true},
      {"address 255 blank after a data 0xFF", last_10, Range(1, 16), "", "", true},
      {"address 255 blank, channel 16 unused", few_last, {1, 2, 3}, "255-255", "", false},
      {"address 0 is data 0xFF, channel 3 erased", vhf_third, {1, 2, 4}, "32-47", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageReading r = DecodeImage(c.image);
    // Partial erasure is no fault while a channel is left intact. A failure here returns from the
    // test, so the later cases do not run.
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault) << " at " << r.address;
    EXPECT_EQ(r.format, ImageFormat::kBinary);
    EXPECT_EQ(Numbers(r), c.channels);
    EXPECT_EQ(Text(RangesOf(r, AddressUse::kErased)), c.erased);
    EXPECT_EQ(Text(RangesOf(r, AddressUse::kUnreadable)), c.unreadable);
    EXPECT_EQ(r.last_address_blank, c.last_blank);
    // The intact channels are the ones the chip was programmed with.
    const std::vector<Channel>& plan = r.model == Model::k5986a ? vhf_plan
                                       : r.channel_count > 3    ? sixteen
                                                                : three;
    for (const DecodedChannel& ch : r.decoded()) {
      // Looked up by channel number, which starts at 1, not by position in the list. With channel
      // 5 erased, the fifth decoded channel is number 6 and must match plan[5], 455000 kHz.
      EXPECT_EQ(ch.rx_khz, plan[ch.number - 1].rx_khz) << ch.number;
      EXPECT_EQ(ch.tx_khz, plan[ch.number - 1].tx_khz) << ch.number;
    }
  }
}

TEST(KarvonReadout, ChipsWithNoIntactChannelSaySo) {
  const std::vector<Channel> one = Plan(450000, 1);
  EpromBytes only_first = ImageOf(Model::k5913, 12.5, one);
  Erase(only_first, 0x00, 0x0F);
  // Six bytes of channel 1 remain, 0 to 5. They are no whole channel, so the result is kNoChannels
  // with those bytes unreadable, not kBlank.
  EpromBytes cut_first = ImageOf(Model::k5913, 12.5, one);
  Erase(cut_first, 0x06, 0xFF);
  // Channel 1 erased starts the file with 0xFF, as the generator's data file
  // starts: it is still read as the chip it is.
  ImageReading r = DecodeImage(only_first);
  EXPECT_EQ(r.fault, ImageFault::kNoChannels);
  EXPECT_EQ(r.format, ImageFormat::kBinary);
  // The addresses of channels 2 to 16 hold the unused byte, which differs from 0xFF, so they are
  // told apart from the erased 0-15.
  EXPECT_EQ(Text(RangesOf(r, AddressUse::kErased)), "0-15");
  EXPECT_EQ(Text(RangesOf(r, AddressUse::kUnused)), "16-255");

  r = DecodeImage(cut_first);
  EXPECT_EQ(r.fault, ImageFault::kNoChannels);
  EXPECT_EQ(r.format, ImageFormat::kBinary);
  EXPECT_EQ(Text(RangesOf(r, AddressUse::kErased)), "6-255");
  EXPECT_EQ(Text(RangesOf(r, AddressUse::kUnreadable)), "0-5");

  // A blank file of eight windows gets the same kBlank fault as a single blank chip, and the size
  // reported is that of the whole file.
  for (size_t size : {256, 2048}) {
    const std::vector<uint8_t> chip(size, kErasedByte);
    r = DecodeImage(chip);
    EXPECT_EQ(r.fault, ImageFault::kBlank) << size;
    EXPECT_EQ(r.format, ImageFormat::kBinary) << size;
    EXPECT_EQ(r.size, static_cast<long>(size));
  }
}

// A file of 256 bytes that starts with 0xFF is read both as the generator's
// data file and as a raw image: the data file wins when it reads without
// erasure, the raw image when it reads, and else the reading that shows
// erasure, since the chip it came from was erased.
TEST(KarvonReadout, A256ByteFileStartingLikeADataFileIsReadBothWays) {
  const std::vector<Channel> sixteen = Plan(450000, 16);
  const EpromBytes uhf16 = ImageOf(Model::k5913, 12.5, sixteen);
  const std::vector<Channel> vhf_plan = Plan(150075, 4);
  const EpromBytes vhf4 = ImageOf(Model::k5986a, 5, vhf_plan);
  // Builds a data file of 256 bytes: a leading 0xFF, then image addresses 0 to 254, so address k
  // sits at file offset k + 1. The image's last byte is dropped to keep the size, and the cases
  // below still expect all 16 channels.
  auto data_file = [](const EpromBytes& image) {
    EpromBytes file;
    file[0] = 0xFF;
    std::copy(image.begin(), image.end() - 1, file.begin() + 1);
    return file;
  };
  EpromBytes channel_1 = uhf16;
  Erase(channel_1, 0x00, 0x0F);
  EpromBytes channel_5 = uhf16;
  Erase(channel_5, 0x40, 0x4F);
  // Leaves data at 0x06 to 0x0F alone, part of channel 1, so neither reading finds an intact
  // channel. The expected "0-5 16-255" are the addresses of the raw reading, not shifted by one.
  EpromBytes both_fail = uhf16;
  Erase(both_fail, 0x00, 0x05);
  Erase(both_fail, 0x10, 0xFF);
  struct Case {
    const char* what;
    EpromBytes file;
    ImageFault fault;
    ImageFormat format;
    int channels;
    const char* erased;
  } cases[] = {
      {"a data file", data_file(uhf16), ImageFault::kNone, ImageFormat::kDataFile, 16, ""},
      {"a raw image with data 0xFF at 0", vhf4, ImageFault::kNone, ImageFormat::kBinary, 4, ""},
      {"a raw image, channel 1 erased", channel_1, ImageFault::kNone, ImageFormat::kBinary, 15,
       "0-15"},
      {"a data file of a chip with channel 5 erased", data_file(channel_5), ImageFault::kNone,
       ImageFormat::kDataFile, 15, "64-79"},
      {"neither reads: the raw image's erasure is told", both_fail, ImageFault::kNoChannels,
       ImageFormat::kBinary, 0, "0-5 16-255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both readings come into play only for a file starting with 0xFF, so a new case without it
    // would not test the choice.
    ASSERT_EQ(c.file[0], 0xFF);
    const ImageReading r = DecodeImage(c.file);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.channel_count, c.channels);
    EXPECT_EQ(Text(RangesOf(r, AddressUse::kErased)), c.erased);
  }
}

// Erasure explains 0xFF only where no word holds it: anything else that is
// wrong with an image is refused as before, erased parts or not.
TEST(KarvonReadout, ErasureExplainsNothingElse) {
  EpromBytes image = ImageOf(Model::k5913, 12.5, Plan(450000, 3));
  Erase(image, 0x30, 0xFF);
  // Each copy gets one wrong byte on top of the erased tail from 0x30. The first is inside that
  // tail, the other two are in channel 2's receive word at 0x10 to 0x17, which is not erased.
  EpromBytes bad_byte = image, half = image, disagree = image;
  bad_byte[0x40] = 0x41;
  half[0x14] = kUnusedByte;
  disagree[0x16] = EpromByte(10);
  EXPECT_EQ(DecodeImage(bad_byte).fault, ImageFault::kBadByte);
  const ImageReading h = DecodeImage(half);
  EXPECT_EQ(h.fault, ImageFault::kHalfChannel);
  EXPECT_EQ(h.channel, 2);
  const ImageReading d = DecodeImage(disagree);
  EXPECT_EQ(d.fault, ImageFault::kCodesDisagree);
  // The erased addresses are reported even when the reading ends in a fault: 0x30 to 0xFF is
  // 48-255.
  EXPECT_EQ(Text(RangesOf(d, AddressUse::kErased)), "48-255");
}

// Lays the windows end to end, so window i starts at file offset 256 * i.
std::vector<uint8_t> Dump(const std::vector<EpromBytes>& windows) {
  std::vector<uint8_t> out;
  for (const EpromBytes& w : windows) out.insert(out.end(), w.begin(), w.end());
  return out;
}

TEST(KarvonReadout, DumpsOfBiggerEproms) {
  const EpromBytes image = ImageOf(Model::k5986a, 5, Plan(150000, 5));
  EpromBytes blank, changed = image;
  blank.fill(kErasedByte);
  // Address 0x45 lies in channel 5, which the image uses. The expected fault offsets follow from
  // it: as window 3 of changed_copy it is 0x300 + 0x45 = 0x345, as window 2 of garbage_rest 0x245.
  changed[0x45] = EpromByte(3);
  const std::vector<EpromBytes> two_k_blank = {image, blank, blank, blank,
                                               blank, blank, blank, blank};
  const std::vector<EpromBytes> mirrors(256, image);
  const std::vector<EpromBytes> mixed = {image, image, blank, image};
  const std::vector<EpromBytes> changed_copy = {image, image, image, changed,
                                                image, image, image, image};
  const std::vector<EpromBytes> at_0x700 = {blank, blank, blank, blank, blank, blank, blank, image};
  const std::vector<EpromBytes> garbage_rest = {image, blank, changed, blank};

  // Counts leave out the window that is decoded: 256 equal windows are 255 mirrors. The value -1
  // in `offset` and `blank_start` means no such place.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ImageFault fault;
    Rest rest;
    int mirrors;
    int blanks;
    long offset;  // of a kDumpRest fault
    long blank_start;
  };
  std::vector<uint8_t> uneven = Dump(mixed);
  // Cuts four windows, 1024 bytes, to a size that is not a multiple of 256. `too_big` is the other
  // way to be wrong: a whole number of windows, 257, but more than 64 KB.
  uneven.resize(900);
  std::vector<uint8_t> too_big = Dump(mirrors);
  too_big.insert(too_big.end(), image.begin(), image.end());
  const Case cases[] = {
      {"2 KB, the rest blank", Dump(two_k_blank), ImageFault::kNone, Rest::kBlank, 0, 7, -1, -1},
      {"64 KB of mirror copies", Dump(mirrors), ImageFault::kNone, Rest::kMirrors, 255, 0, -1, -1},
      {"copies and a blank window", Dump(mixed), ImageFault::kNone, Rest::kMixed, 2, 1, -1, -1},
      {"a copy that differs", Dump(changed_copy), ImageFault::kDumpRest, Rest::kNone, 0, 0, 0x345,
       -1},
      {"the image at 0x700", Dump(at_0x700), ImageFault::kDumpRest, Rest::kNone, 0, 0, 0x700,
       0x700},
      {"other data in the rest", Dump(garbage_rest), ImageFault::kDumpRest, Rest::kNone, 0, 0,
       0x245, -1},
      {"900 bytes", uneven, ImageFault::kWrongSize, Rest::kNone, 0, 0, -1, -1},
      {"64 KB and 256", too_big, ImageFault::kWrongSize, Rest::kNone, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageReading r = DecodeImage(c.file);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.size, static_cast<long>(c.file.size()));
    // The two offsets are compared for this fault alone; the other rows' -1 is not checked.
    if (c.fault == ImageFault::kDumpRest) {
      EXPECT_EQ(r.offset, c.offset);
      EXPECT_EQ(r.blank_start, c.blank_start);
    }
    if (!r.ok()) continue;
    EXPECT_EQ(r.format, ImageFormat::kBinary);
    EXPECT_EQ(r.rest, c.rest);
    EXPECT_EQ(r.mirror_copies, c.mirrors);
    EXPECT_EQ(r.blank_windows, c.blanks);
    EXPECT_EQ(r.channel_count, 5);
    // Index 4 is channel 5: 150000 + 4 * 1000.
    EXPECT_EQ(r.channels[4].rx_khz, 154000);
  }
}

TEST(KarvonReadout, AWindowChosenByHand) {
  const EpromBytes image = ImageOf(Model::k5986a, 5, Plan(150000, 5));
  EpromBytes blank, broken = image;
  blank.fill(kErasedByte);
  broken[0x21] = 0x41;
  // Six windows, 0x600 bytes: the good image is at 0x300 and the broken one at 0x400.
  const std::vector<uint8_t> file = Dump({blank, blank, blank, image, broken, blank});

  ImageReading r = DecodeImage(file, 0x300);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.rest, Rest::kChosen);
  EXPECT_EQ(r.window, 0x300);
  EXPECT_EQ(r.channel_count, 5);
  // Any offset, not only a whole window; a fault names its byte in the file.
  r = DecodeImage(file, 0x400);
  EXPECT_EQ(r.fault, ImageFault::kBadByte);
  EXPECT_EQ(r.address, 0x21);
  EXPECT_EQ(r.offset, 0x421);
  // A window needs 256 bytes from its offset: 0x501 + 0x100 = 0x601, one byte past the end of the
  // file. 0x500 would be the last offset that fits.
  r = DecodeImage(file, 0x501);
  EXPECT_EQ(r.fault, ImageFault::kNoWindow);
  EXPECT_EQ(r.window, 0x501);
  EXPECT_EQ(r.size, 0x600);
  // A data file's bytes from offset 0 are read as the raw image they are not.
  const std::string data_file = EncodeImage(image, ImageFormat::kDataFile);
  EXPECT_EQ(DecodeImage(Bytes(data_file)).format, ImageFormat::kDataFile);
  // An explicit offset of 0 is not the same as giving none: it turns off the recognition of the
  // format that the line above relies on.
  EXPECT_EQ(DecodeImage(Bytes(data_file), 0).format, ImageFormat::kBinary);
}

// srec_cat, which owes nothing to our readers, moves our image to a base as
// programmers keep it in their buffers.
class AtABase : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("readout_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // srec_cat IN -binary MOVE -o OUT FORMAT
  std::string Convert(const EpromBytes& image, const std::string& move, const std::string& format) {
    const fs::path in = dir_ / "in.bin", out = dir_ / "out";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before srec_cat opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), kEpromSize);
    const std::string cmd = "srec_cat " + in.string() + " -binary " + move + " -o " + out.string() +
                            " " + format + " 2>&1";
    // Needs srec_cat on the PATH. EXPECT is used because the function returns a string; a failed
    // run is recorded and the function goes on to read the output file.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (package srecord)";
    std::ifstream text(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(text), {}};
  }
  fs::path dir_;
};

TEST_F(AtABase, RecordsInOneWindowAreTheImage) {
  const std::vector<Channel> plan = Plan(450000, 16);
  const EpromBytes image = ImageOf(Model::k5913, 25, plan);
  struct Case {
    const char* move;
    const char* format;
    ImageFormat read_as;
    long base;
  };
  // 0x30000 does not fit in 16 bits, so these rows exercise the longer addresses: extended address
  // records in Intel HEX and three-byte addresses in S-records.
  const Case cases[] = {
      {"-offset 0x8000", "-intel", ImageFormat::kIntelHex, 0x8000},
      {"-offset 0x8000", "-motorola", ImageFormat::kSRecords, 0x8000},
      {"-offset 0x1F00", "-intel", ImageFormat::kIntelHex, 0x1F00},
      {"-offset 0x30000", "-intel", ImageFormat::kIntelHex, 0x30000},
      {"-offset 0x30000", "-motorola -address-length=3", ImageFormat::kSRecords, 0x30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.move) + " " + c.format);
    const std::string text = Convert(image, c.move, c.format);
    const ImageReading r = DecodeImage(Bytes(text));
    ASSERT_TRUE(r.ok()) << static_cast<int>(r.fault) << " " << static_cast<int>(r.hex);
    EXPECT_EQ(r.format, c.read_as);
    EXPECT_EQ(r.window, c.base);
    EXPECT_EQ(r.bytes, image);
    EXPECT_EQ(r.channel_count, 16);
    // For record files the chosen window is an address in the records, not an offset into the
    // text, so passing the base must find the same window as the search did.
    EXPECT_EQ(DecodeImage(Bytes(text), static_cast<uint32_t>(c.base)).window, c.base);
  }
}

}  // namespace
}  // namespace karvon
