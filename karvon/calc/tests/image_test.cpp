/*
 * Checks that DecodeImage undoes EncodeImage and that it refuses damaged images with the right
 * fault and place. Plans, random or fixed, go through ComputePlan to a 256-byte image, then
 * through EncodeImage to a file, and the reading of that file is compared with the plan. The fault
 * tests change a good image or its encoded text in one respect and compare the reported position.
 * The last test swaps files with srec_cat, so a mistake shared by our writer and reader can't
 * hide; it needs that tool on the path.
 */
#include "karvon/calc/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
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

// The round trip covers just the formats listed here, so a new ImageFormat has to be added to be
// tested.
constexpr ImageFormat kFormats[] = {ImageFormat::kDataFile, ImageFormat::kBinary,
                                    ImageFormat::kIntelHex, ImageFormat::kSRecords};

// A view, not a copy: the string must outlive its use. A temporary is fine as a direct call
// argument, since it lives to the end of the full expression.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A random plan of 1 to 16 channels on the model's band and the step's raster,
// simplex and duplex mixed.
std::vector<Channel> RandomPlan(const ModelNumbers& n, double step, std::mt19937& rng) {
  // Rounds the lower band edge up to the raster, and the next line rounds the upper edge down, so
  // no slot falls outside the band. With a step of 12.5 an edge of 400005 would give 32000.4
  // steps, hence 32001 * 12.5 = 400012.5.
  const double lowest = std::ceil(n.lowest_khz / step) * step;
  const long slots = std::lround((std::floor(n.highest_khz / step) * step - lowest) / step);
  // Both ends are inclusive, so slot 0 and the highest raster frequency can both be drawn.
  std::uniform_int_distribution<long> slot(0, slots);
  std::uniform_int_distribution<int> count(1, kMaxChannels);
  std::vector<Channel> plan(static_cast<size_t>(count(rng)));
  for (Channel& c : plan) {
    c.rx_khz = lowest + static_cast<double>(slot(rng)) * step;
    // An odd draw makes the channel simplex. An even one draws a separate transmit slot, which may
    // by chance equal the receive slot.
    c.tx_khz = rng() % 2 ? c.rx_khz : lowest + static_cast<double>(slot(rng)) * step;
  }
  return plan;
}

// EXPECT rather than ASSERT, because a gtest fatal assertion can't be used in a function that
// returns a value. A refused plan is therefore reported, but the caller still gets an image.
EpromBytes ImageOf(Model m, double step, std::span<const Channel> plan) {
  const PlanImage image = ComputePlan(NumbersOf(m), step, plan);
  EXPECT_TRUE(image.ok());
  return image.image;
}

// Overwrites one synthesizer word in place. Words count from 0 and take 8 addresses each; channel
// k has its receive word at 2(k-1) and its transmit word right after, so word 3 is channel 2's
// transmit word at addresses 24 to 31.
void PutWord(EpromBytes& image, int word, const SynthWord& w) {
  for (int pos = 0; pos < 8; ++pos) image[8 * word + pos] = EpromByte(w[pos]);
}

// The fault is printed as its enumerator's number, so look it up in ImageFault when a test fails.
std::string Describe(const ImageReading& r) {
  return "fault " + std::to_string(static_cast<int>(r.fault)) + " address " +
         std::to_string(r.address) + " line " + std::to_string(r.line);
}

// The seed is fixed, so a failure repeats with the same standard library. Frequencies are compared
// exactly, without a tolerance: the decoder must land on the very double the plan held.
TEST(KarvonImageFile, RandomPlansComeBackFromEveryFormat) {
  std::mt19937 rng(13);
  for (Model m : kModels) {
    const ModelNumbers n = NumbersOf(m);
    // Step positions count from 1, unlike the channel array below.
    for (int pos = 1; pos <= n.offered_step_count; ++pos) {
      const double step = OfferedStep(n, pos);
      for (int round = 0; round < 8; ++round) {
        const std::vector<Channel> plan = RandomPlan(n, step, rng);
        const EpromBytes image = ImageOf(m, step, plan);
        for (ImageFormat f : kFormats) {
          SCOPED_TRACE(std::string(ModelId(m)) + " step " + std::to_string(step) + " format " +
                       std::to_string(static_cast<int>(f)) + " channels " +
                       std::to_string(plan.size()));
          const std::string file = EncodeImage(image, f);
          const ImageReading r = DecodeImage(Bytes(file));
          ASSERT_TRUE(r.ok()) << Describe(r);
          EXPECT_EQ(r.format, f);
          EXPECT_EQ(r.model, m);
          EXPECT_EQ(r.family, n.family);
          EXPECT_EQ(r.step_khz, step);
          EXPECT_EQ(r.reference_code, ReferenceCodeOf(n.family, step));
          // Fatal, because the loop below indexes the plan by the decoded count and would run past
          // its end if the count were too high.
          ASSERT_EQ(r.channel_count, static_cast<int>(plan.size()));
          for (int k = 1; k <= r.channel_count; ++k) {
            const DecodedChannel& ch = r.channels[k - 1];
            EXPECT_EQ(ch.number, k);
            EXPECT_EQ(ch.rx_khz, plan[k - 1].rx_khz) << k;
            EXPECT_EQ(ch.tx_khz, plan[k - 1].tx_khz) << k;
          }
          // Address 255 of a data file comes back by the rule every word keeps.
          EXPECT_EQ(r.bytes, image);
          // Encoding what was decoded must give the same file byte for byte, so the decoder may
          // not normalize or lose anything.
          EXPECT_EQ(EncodeImage(r.bytes, f), file);
        }
      }
    }
  }
}

TEST(KarvonImageFile, TheGeneratorsFileAndAnImageThatStartsLikeOne) {
  // One simplex channel on model 5913, 12.5 kHz, 450000 kHz, as stored.
  std::vector<uint8_t> file(256, 0x2E);
  // The data file opens with a 0xFF that belongs to no address, so address a sits at offset a + 1.
  // In 256 bytes that leaves room for addresses 0 to 254 only.
  file[0] = 0xFF;
  const uint8_t data[16] = {0xF4, 0xF5, 0xF6, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0,
                            0xF8, 0xF0, 0xF7, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0};
  std::copy(std::begin(data), std::end(data), file.begin() + 1);
  ImageReading r = DecodeImage(file);
  ASSERT_TRUE(r.ok()) << Describe(r);
  EXPECT_EQ(r.format, ImageFormat::kDataFile);
  EXPECT_EQ(r.model, Model::k5913);
  EXPECT_EQ(r.step_khz, 12.5);
  ASSERT_EQ(r.channel_count, 1);
  EXPECT_EQ(r.channels[0].rx_khz, 450000);
  EXPECT_FALSE(r.channels[0].duplex());
  // The receive synthesizer runs 45000 kHz below the channel: 405000 / 12.5 = 32400.
  EXPECT_EQ(r.channels[0].receive.dividers.n, (450000 - 45000) / 12.5);
  EXPECT_EQ(r.channels[0].transmit.khz, 450000);

  // 5986A at 5 kHz, 150075 kHz: A of the receive word is 15, so address 0
  // holds 0xFF and the raw image begins like a data file.
  const Channel plan[] = {Simplex(150075), {151000, 155000}};
  // On this model it runs 21600 kHz below: (150075 - 21600) / 5 = 25695 = 535 * 48 + 15, which is
  // where the 15 comes from.
  const EpromBytes image = ImageOf(Model::k5986a, 5, plan);
  ASSERT_EQ(image[0], 0xFF);
  // Both files are 256 bytes long and begin with 0xFF, so neither size nor first byte tells them
  // apart. Mistaking one for the other would shift every address by one.
  for (ImageFormat f : {ImageFormat::kBinary, ImageFormat::kDataFile}) {
    r = DecodeImage(Bytes(EncodeImage(image, f)));
    ASSERT_TRUE(r.ok()) << Describe(r);
    EXPECT_EQ(r.format, f);
    ASSERT_EQ(r.channel_count, 2);
    EXPECT_EQ(r.channels[0].rx_khz, 150075);
    EXPECT_EQ(r.channels[1].rx_khz, 151000);
    EXPECT_EQ(r.channels[1].tx_khz, 155000);
  }
}

TEST(KarvonImageFile, ChannelsAreNumberedByTheirAddresses) {
  // Channel 2 left unused between 1 and 3: the radio's channel 3 stays 3.
  const Channel plan[] = {Simplex(400000), Simplex(410000), Simplex(420000)};
  EpromBytes image = ImageOf(Model::k5913, 10, plan);
  // Blanks addresses 16 to 31, both words of channel 2. Blanking fewer would be a half channel,
  // which is a fault.
  std::fill_n(image.begin() + ChannelAddress(2), kAddressesPerChannel, kUnusedByte);
  const ImageReading r = DecodeImage(Bytes(EncodeImage(image, ImageFormat::kIntelHex)));
  ASSERT_TRUE(r.ok()) << Describe(r);
  ASSERT_EQ(r.channel_count, 2);
  EXPECT_EQ(r.channels[0].number, 1);
  // The channels array is packed while the number comes from the address, so index and number part
  // ways after a gap.
  EXPECT_EQ(r.channels[1].number, 3);
  EXPECT_EQ(r.channels[1].rx_khz, 420000);
}

// One broken image per fault, each made from a good one changed in one place.
TEST(KarvonImageFile, BrokenImagesSayWhatAndWhere) {
  const Channel uhf_plan[] = {Simplex(450000), {460000, 470000}};
  const EpromBytes uhf = ImageOf(Model::k5913, 12.5, uhf_plan);
  const Channel vhf_plan[] = {Simplex(150000), Simplex(160000)};
  const EpromBytes vhf = ImageOf(Model::k5986a, 5, vhf_plan);
  const ModelNumbers a = NumbersOf(Model::k5986a);

  auto bin = [](EpromBytes b) { return EncodeImage(b, ImageFormat::kBinary); };
  EpromBytes bad_byte = uhf;
  bad_byte[37] = 0x41;
  EpromBytes half = uhf;
  half[20] = kUnusedByte;
  EpromBytes empty;
  empty.fill(kUnusedByte);
  EpromBytes disagree = uhf;
  disagree[8 * 3 + 6] = EpromByte(10);  // channel 2's transmit word: the 15 kHz code
  EpromBytes unknown = uhf;
  // Two channels make four words, and all must carry the same wrong code. Changing fewer would be
  // reported as kCodesDisagree instead.
  for (int w = 0; w < 4; ++w) unknown[8 * w + 6] = EpromByte(1);
  EpromBytes uhf_low_bits = uhf;
  uhf_low_bits[8] = EpromByte(9);  // bits 0 and 1 of channel 1's transmit word
  EpromBytes vhf_a = vhf;
  vhf_a[16 + 1] = EpromByte(3);  // A of channel 2's receive word: 48 and more
  EpromBytes nowhere = vhf;
  // Word 1 is channel 1's transmit word. With 100000 kHz there no model fits, whereas the same
  // kind of change in word 3 leaves the model known from channel 1.
  PutWord(nowhere, 1, SynthesizerWord(a, 5, 100000));
  EpromBytes other_band = vhf;
  PutWord(other_band, 3, SynthesizerWord(a, 5, 240000));
  EpromBytes rx_out = vhf;
  // A receive word holds the synthesizer's frequency, so 158400 is written to make the channel
  // decode as 180000.
  PutWord(rx_out, 2, SynthesizerWord(a, 5, 180000 - 21600));
  EpromBytes uhf_low = uhf;  // channel 1 transmits at 390 MHz: no model's UHF band
  PutWord(uhf_low, 1, SynthesizerWord(NumbersOf(Model::k5913), 12.5, 390000));
  EpromBytes five_on_5907 = vhf;
  for (int w = 0; w < 4; ++w) PutWord(five_on_5907, w, SynthesizerWord(a, 5, 250000));

  std::string hex = EncodeImage(uhf, ImageFormat::kIntelHex);
  std::string bad_sum = hex;
  // An Intel HEX line here is 44 characters with its newline, the last checksum digit at index 42.
  // The swap between '0' and '1' guarantees that the digit really changes.
  bad_sum[2 * 44 + 42] = bad_sum[2 * 44 + 42] == '0' ? '1' : '0';  // line 3's checksum
  std::string bad_len = hex;
  bad_len.replace(44 + 1, 2, "11");  // line 2's length field
  std::string srec = EncodeImage(uhf, ImageFormat::kSRecords);
  std::string s_sum = srec;
  // The S-record header line is 11 characters long, and the last checksum digit of the next line
  // is at index 41.
  s_sum[11 + 41] = s_sum[11 + 41] == '0' ? '1' : '0';  // line 2's checksum
  std::string hex_bad_byte = EncodeImage(bad_byte, ImageFormat::kIntelHex);
  std::string data_file_bad_byte = EncodeImage(bad_byte, ImageFormat::kDataFile);

  // The address counts within the image and the offset within the file. Either is -1 where it
  // doesn't apply, as the offset is for text files, which give a line instead; line and channel
  // are then 0.
  struct Case {
    const char* what;
    std::string file;
    ImageFault fault;
    int address;
    long offset;
    int line;
    int channel;
    Where where;
  };
  const Case cases[] = {
      {"255 bytes", bin(uhf).substr(1), ImageFault::kWrongSize, -1, -1, 0, 0, Where::kNone},
      {"text, not records", "Canal,RX\n1,450000\n", ImageFault::kWrongSize, -1, -1, 0, 0,
       Where::kNone},
      {"bad byte", bin(bad_byte), ImageFault::kBadByte, 37, 37, 0, 0, Where::kNone},
      {"bad byte, data file", data_file_bad_byte, ImageFault::kBadByte, 37, 38, 0, 0, Where::kNone},
      {"bad byte, Intel HEX", hex_bad_byte, ImageFault::kBadByte, 37, -1, 3, 0, Where::kNone},
      {"checksum", bad_sum, ImageFault::kHexRecord, -1, -1, 3, 0, Where::kNone},
      {"record length", bad_len, ImageFault::kHexRecord, -1, -1, 2, 0, Where::kNone},
      {"S-record checksum", s_sum, ImageFault::kHexRecord, -1, -1, 2, 0, Where::kNone},
      {"half a channel", bin(half), ImageFault::kHalfChannel, 20, 20, 0, 2, Where::kNone},
      {"no channel", bin(empty), ImageFault::kNoChannels, -1, -1, 0, 0, Where::kNone},
      {"codes disagree", bin(disagree), ImageFault::kCodesDisagree, 24, 24, 0, 2, Where::kTx},
      {"unknown code", bin(unknown), ImageFault::kUnknownCode, 5, 5, 0, 0, Where::kNone},
      {"UHF low bits", bin(uhf_low_bits), ImageFault::kBadDividers, 8, 8, 0, 1, Where::kTx},
      {"VHF A past the modulus", bin(vhf_a), ImageFault::kBadDividers, 16, 16, 0, 2, Where::kRx},
      {"in no band", bin(nowhere), ImageFault::kOutOfBand, 8, 8, 0, 1, Where::kTx},
      {"another model's band", bin(other_band), ImageFault::kOutOfBand, 24, 24, 0, 2, Where::kTx},
      {"receive outside the band", bin(rx_out), ImageFault::kOutOfBand, 16, 16, 0, 2, Where::kRx},
      {"UHF first channel low", bin(uhf_low), ImageFault::kOutOfBand, 8, 8, 0, 1, Where::kTx},
      {"step the model lacks", bin(five_on_5907), ImageFault::kStepNotOffered, 5, 5, 0, 0,
       Where::kNone},
  };
  for (const Case& c : cases) {
    const ImageReading r = DecodeImage(Bytes(c.file));
    EXPECT_EQ(r.fault, c.fault) << c.what << ": " << Describe(r);
    EXPECT_EQ(r.address, c.address) << c.what;
    EXPECT_EQ(r.offset, c.offset) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
    EXPECT_EQ(r.channel, c.channel) << c.what;
    EXPECT_EQ(r.where, c.where) << c.what;
  }
  // What the faults carry besides their place.
  EXPECT_EQ(DecodeImage(Bytes(bin(uhf).substr(1))).size, 255);
  EXPECT_EQ(DecodeImage(Bytes(bin(bad_byte))).byte, 0x41);
  EXPECT_EQ(DecodeImage(Bytes(bad_sum)).hex, HexFault::kBadChecksum);
  EXPECT_EQ(DecodeImage(Bytes(bad_len)).hex, HexFault::kBadLength);
  const ImageReading d = DecodeImage(Bytes(bin(disagree)));
  // Position 6 of a word is the middle hex digit of its code: 10 * 16 = 160 against the 12 * 16 =
  // 192 of the first word.
  EXPECT_EQ(d.code, 160);
  EXPECT_EQ(d.first_code, 192);
  EXPECT_EQ(DecodeImage(Bytes(bin(unknown))).code, 0x010);
  const ImageReading o = DecodeImage(Bytes(bin(other_band)));
  EXPECT_EQ(o.khz, 240000);
  EXPECT_EQ(o.model, Model::k5986a);
  EXPECT_EQ(DecodeImage(Bytes(bin(nowhere))).model, std::nullopt);
  // The reading gives the channel's frequency, with the 21600 added back to the 158400 in the
  // word.
  EXPECT_EQ(DecodeImage(Bytes(bin(rx_out))).khz, 180000);
  EXPECT_EQ(DecodeImage(Bytes(bin(uhf_low))).model, Model::k5913);
  EXPECT_EQ(DecodeImage(Bytes(bin(five_on_5907))).model, Model::k5907);
}

// The srecord tools owe nothing to our formats: they turn our text files into
// our raw image, and we decode the text files they write.
TEST(KarvonImageWithSrecord, BothWays) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("image_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The unnamed stream is closed at the end of its statement, so the file is complete before
  // srec_cat opens it.
  auto put = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  auto get = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Returns the status instead of asserting, so that a failed conversion ends the test at the
  // caller before a stale output file is read.
  auto convert = [](const std::string& args) {
    const std::string cmd = "srec_cat " + args + " 2>&1";
    return std::system(cmd.c_str());
  };
  std::mt19937 rng(255);
  for (Model m : kModels) {
    SCOPED_TRACE(std::string(ModelId(m)));
    const ModelNumbers n = NumbersOf(m);
    const double step = OfferedStep(n, 1 + static_cast<int>(rng() % n.offered_step_count));
    std::vector<Channel> plan = RandomPlan(n, step, rng);
    const EpromBytes image = ImageOf(m, step, plan);
    const std::string bin = EncodeImage(image, ImageFormat::kBinary);
    const std::string hex = put("ours.hex", EncodeImage(image, ImageFormat::kIntelHex));
    const std::string srec = put("ours.srec", EncodeImage(image, ImageFormat::kSRecords));
    const std::string out = (dir / "out").string();
    ASSERT_EQ(convert(hex + " -intel -o " + out + " -binary"), 0) << "srec_cat (package srecord)";
    EXPECT_EQ(get("out"), bin);
    ASSERT_EQ(convert(srec + " -motorola -o " + out + " -binary"), 0);
    EXPECT_EQ(get("out"), bin);
    const std::string raw = put("ours.bin", bin);
    for (const char* to : {"-intel", "-motorola", "-motorola -address-length=3"}) {
      ASSERT_EQ(convert(raw + " -binary -o " + out + " " + to), 0) << to;
      const std::string theirs = get("out");
      const ImageReading r = DecodeImage(Bytes(theirs));
      ASSERT_TRUE(r.ok()) << to << ": " << Describe(r);
      // The second character of the option tells the two kinds apart, 'i' for -intel and 'm' for
      // -motorola.
      EXPECT_EQ(r.format, to[1] == 'i' ? ImageFormat::kIntelHex : ImageFormat::kSRecords);
      EXPECT_EQ(r.model, m);
      EXPECT_EQ(r.step_khz, step);
      ASSERT_EQ(r.channel_count, static_cast<int>(plan.size()));
      for (int k = 0; k < r.channel_count; ++k) {
        EXPECT_EQ(r.channels[k].rx_khz, plan[k].rx_khz);
        EXPECT_EQ(r.channels[k].tx_khz, plan[k].tx_khz);
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace karvon
