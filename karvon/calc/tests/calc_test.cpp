/*
 * Tests the path from a model's numbers to the EPROM bytes, one stage at a time: the model tables,
 * the checks, the synthesizer words, the nibble table, then the image and its data file. Early
 * stages are held against values worked out by hand. Later ones also use `ComputeChannel` as the
 * reference, so a fault in the words can surface in the image tests too. The tests share no state,
 * and loops over cases add a trace so that a failure names its row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "karvon/calc/checks.h"
#include "karvon/calc/eprom.h"
#include "karvon/calc/model.h"
#include "karvon/calc/synth.h"

namespace karvon {
namespace {

// `ModelId` returns a view; the traces are joined with +, which needs a string.
std::string NameOf(Model m) {
  return std::string(ModelId(m));
}

TEST(KarvonModels, EveryOfferedStepHasTheFamilysReferenceCode) {
  for (Model m : kModels) {
    const ModelNumbers n = NumbersOf(m);
    SCOPED_TRACE(NameOf(m));
    ASSERT_GE(n.offered_step_count, 2);
    for (int pos = 1; pos <= n.offered_step_count; ++pos) {
      const double step = OfferedStep(n, pos);
      // This must be fatal, since the next check dereferences the optional. The product can be
      // compared exactly because the steps are exact in binary: 12.5 x 192 is 2400 and 6.25 x 768
      // is 4800.
      ASSERT_TRUE(ReferenceCodeOf(n.family, step).has_value()) << step;
      // The reference divider: code times step is one constant per family.
      EXPECT_EQ(*ReferenceCodeOf(n.family, step) * step, n.family == Family::kUhf ? 2400 : 4800);
      // The receiver offset moves the synthesizer by whole steps.
      EXPECT_TRUE(OnStep(n.receiver_offset_khz, step)) << step;
    }
    // Positions count from 1, so both 0 and the one past the count must give no step. For the
    // 5913, whose four steps fill the array, position 5 would otherwise read beyond it.
    EXPECT_EQ(OfferedStep(n, 0), 0);
    EXPECT_EQ(OfferedStep(n, n.offered_step_count + 1), 0);
    EXPECT_EQ(ModelFromId(ModelId(m)), m);
  }
  // "5986" is only the common start of two ids; a lookup must match the whole id.
  EXPECT_EQ(ModelFromId("5986"), std::nullopt);
  // Each of these steps has a code in the other family, so a lookup that mixed up the two tables
  // would find one.
  EXPECT_EQ(ReferenceCodeOf(Family::kVhf, 12.5), std::nullopt);
  EXPECT_EQ(ReferenceCodeOf(Family::kUhf, 5), std::nullopt);
}

// Both band edges are inclusive. Most of the out-of-band rows lie on the step raster, such as
// 512010 at 10 kHz, so the band alone explains their refusal.
TEST(KarvonChecks, BandEdgesAndStepMultiples) {
  struct Case {
    Model model;
    double step;
    double khz;
    Refusal expected;
  } cases[] = {
      {Model::k5913, 10, 400000, Refusal::kNone},
      {Model::k5913, 10, 512000, Refusal::kNone},
      {Model::k5913, 10, 512010, Refusal::kOutOfBand},
      {Model::k5913, 12.5, 399999, Refusal::kOutOfBand},
      {Model::k5913, 12.5, 450012.5, Refusal::kNone},
      {Model::k5913, 12.5, 450010, Refusal::kOffStep},
      {Model::k5913, 15, 450015, Refusal::kNone},
      {Model::k5913, 25, 450010, Refusal::kOffStep},
      // Out of band and off the raster: the band is checked first.
      {Model::k5913, 25, 512010, Refusal::kOutOfBand},
      {Model::k5986a, 5, 135000, Refusal::kNone},
      {Model::k5986a, 5, 175000, Refusal::kNone},
      {Model::k5986a, 5, 134995, Refusal::kOutOfBand},
      {Model::k5986a, 5, 150002.5, Refusal::kOffStep},
      {Model::k5986b, 6.25, 30000, Refusal::kNone},
      {Model::k5986b, 6.25, 50000, Refusal::kNone},
      {Model::k5986b, 6.25, 50006.25, Refusal::kOutOfBand},
      {Model::k5907, 6.25, 250006.25, Refusal::kNone},
      {Model::k5907, 6.25, 250003, Refusal::kOffStep},
      {Model::k5907, 10, 280000, Refusal::kNone},
      {Model::k5907, 10, 209990, Refusal::kOutOfBand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.model) + " " + std::to_string(c.step) + " " + std::to_string(c.khz));
    EXPECT_EQ(CheckFrequency(NumbersOf(c.model), c.step, c.khz), c.expected);
  }
}

TEST(KarvonChecks, StepsAndChannelCounts) {
  EXPECT_EQ(CheckStep(NumbersOf(Model::k5913), 6.25), Refusal::kStepNotOffered);
  EXPECT_EQ(CheckStep(NumbersOf(Model::k5913), 15), Refusal::kNone);
  // 5907 has the family's 5 kHz code but does not offer the step.
  EXPECT_EQ(CheckStep(NumbersOf(Model::k5907), 5), Refusal::kStepNotOffered);
  EXPECT_EQ(CheckStep(NumbersOf(Model::k5986b), 12.5), Refusal::kStepNotOffered);
  // Step lists shorter than four are padded with 0, and that padding must not pass for an offered
  // step.
  EXPECT_EQ(CheckStep(NumbersOf(Model::k5986b), 0), Refusal::kStepNotOffered);
  // A plan has 1 to 16 channels; 0 and 17 are the nearest counts outside that range.
  for (int count : {0, -3, 17}) EXPECT_EQ(CheckChannelCount(count), Refusal::kChannelCount);
  for (int count : {1, 16}) EXPECT_EQ(CheckChannelCount(count), Refusal::kNone);
}

// The worked words of the data table, positions 0 to 7, with the dividers they
// come from.
TEST(KarvonWords, WorkedChannels) {
  // Take the 5986A at 150125 kHz with 5 kHz steps: the receive synthesizer runs at 128525, so N =
  // 25705, P = 642 and A = 25. Those give 9, 1, 2, 8, 2, and code 960 adds 0, 12, 3. The first two
  // rows are one step apart, which raises N by one and shows in position 3, the low nibble of A.
  struct Case {
    Model model;
    double step;
    double khz;
    long long rx_n;
    SynthWord rx, tx;
  } cases[] = {
      {Model::k5913, 12.5, 450000, 32400, {4, 5, 6, 0, 0, 0, 12, 0}, {8, 0, 7, 0, 0, 0, 12, 0}},
      {Model::k5913, 12.5, 450012.5, 32401, {4, 5, 6, 1, 0, 0, 12, 0}, {8, 0, 7, 1, 0, 0, 12, 0}},
      {Model::k5913, 10, 512000, 46700, {12, 1, 9, 12, 3, 0, 15, 0}, {0, 0, 10, 0, 0, 0, 15, 0}},
      {Model::k5986a, 5, 150000, 25680, {0, 0, 2, 8, 2, 0, 12, 3}, {0, 0, 14, 14, 2, 0, 12, 3}},
      {Model::k5986a, 5, 150125, 25705, {9, 1, 2, 8, 2, 0, 12, 3}, {9, 1, 14, 14, 2, 0, 12, 3}},
      {Model::k5986b, 5, 40000, 12320, {0, 0, 4, 3, 1, 0, 12, 3}, {0, 0, 8, 12, 0, 0, 12, 3}},
      {Model::k5907, 6.25, 250006.25, 36545, {9, 1, 1, 9, 3, 0, 0, 3}, {1, 0, 8, 14, 3, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    const ModelNumbers n = NumbersOf(c.model);
    SCOPED_TRACE(NameOf(c.model) + " " + std::to_string(c.khz));
    EXPECT_EQ(SynthesizerWord(n, c.step, ReceiveSynthKhz(n, c.khz)), c.rx);
    EXPECT_EQ(SynthesizerWord(n, c.step, c.khz), c.tx);

    // The same row goes through the checked path, which has to agree with the direct calls above.
    // A simplex channel supplies the one frequency to both synthesizers, yet the words differ
    // because only the receive side is offset.
    const ChannelWords ch = ComputeChannel(n, c.step, Simplex(c.khz));
    ASSERT_TRUE(ch.ok());
    EXPECT_EQ(ch.receive.word, c.rx);
    EXPECT_EQ(ch.transmit.word, c.tx);
    EXPECT_EQ(ch.receive.dividers.n, c.rx_n);
    const int m = DividerModulus(n.family);
    // This holds P and A to the expected N separately, so a correct `n` beside a wrong split would
    // still fail.
    EXPECT_EQ(ch.receive.dividers.p * m + ch.receive.dividers.a, c.rx_n);
    EXPECT_EQ(ch.receive.khz, ReceiveSynthKhz(n, c.khz));
    EXPECT_EQ(ch.transmit.khz, c.khz);
  }
}

// Reads P and A back out of a word by the family's bit layout.
Dividers FieldsOf(Family f, const SynthWord& w) {
  // Going from position 7 down leaves position 0 in the lowest four bits. The eight nibbles need
  // 32 bits, which unsigned long has at least.
  unsigned long bits = 0;
  for (int pos = 7; pos >= 0; --pos) bits = bits << 4 | static_cast<unsigned>(w[pos]);
  Dividers d{};
  // For the UHF word 4, 5, 6, 0, 0 the low bits are 0x654, and shifting out two gives P = 405. The
  // masks are as wide as the fields, ten bits of P and eight of A for UHF, so the code above them
  // stays out.
  if (f == Family::kUhf) {
    d.p = static_cast<int>(bits >> 2 & 0x3FF);
    d.a = static_cast<int>(bits >> 12 & 0xFF);
  } else {
    d.a = static_cast<int>(bits & 0xFF);
    d.p = static_cast<int>(bits >> 8 & 0xFFF);
  }
  // N is rebuilt from the fields alone, which lets the caller compare it with the frequency
  // independently of `DividersOf`.
  d.n = static_cast<long long>(d.p) * DividerModulus(f) + d.a;
  return d;
}

// On the band edges of every model and step, both synthesizers' words stay
// nibbles and carry exactly N and the step's code.
TEST(KarvonWords, BandEdgesFitTheWordLayout) {
  for (Model m : kModels) {
    const ModelNumbers n = NumbersOf(m);
    for (int pos = 1; pos <= n.offered_step_count; ++pos) {
      const double step = OfferedStep(n, pos);
      // A band edge need not be a multiple of the step, and `ComputeChannel` would refuse it then.
      // At 15 kHz the 5913's edges move inward, from 400000 to 400005 and from 512000 to 511995.
      const double lowest = std::ceil(n.lowest_khz / step) * step;
      const double highest = std::floor(n.highest_khz / step) * step;
      // The second channel swaps the edges, so each synthesizer meets both the smallest and the
      // largest N.
      for (const Channel ch : {Channel{lowest, highest}, Channel{highest, lowest}}) {
        SCOPED_TRACE(NameOf(m) + " " + std::to_string(step) + " " + std::to_string(ch.rx_khz));
        const ChannelWords w = ComputeChannel(n, step, ch);
        ASSERT_TRUE(w.ok());
        for (const Synthesizer& s : {w.receive, w.transmit}) {
          for (int v : s.word) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 15);
          }
          EXPECT_EQ(FieldsOf(n.family, s.word).n, std::llround(s.khz / step));
          // Position 5 is the code's lowest nibble: 0, 12, 3 make 960. The comparison is with an
          // optional, so a step without a code would fail here as well.
          const int code = s.word[5] | s.word[6] << 4 | s.word[7] << 8;
          EXPECT_EQ(code, ReferenceCodeOf(n.family, step));
        }
      }
    }
  }
}

TEST(KarvonWords, DuplexAndTheOffsetSense) {
  const ModelNumbers a = NumbersOf(Model::k5986a), b = NumbersOf(Model::k5986b);
  // Each word follows from its own frequency.
  const ChannelWords duplex = ComputeChannel(a, 10, {150010, 160160});
  ASSERT_TRUE(duplex.ok());
  EXPECT_EQ(duplex.receive.word, ComputeChannel(a, 10, Simplex(150010)).receive.word);
  EXPECT_EQ(duplex.transmit.word, ComputeChannel(a, 10, Simplex(160160)).transmit.word);
  // RX and TX differ here, so a receive word wrongly built from the transmit frequency would show.
  EXPECT_EQ(duplex.receive.khz, 150010 - 21600);
  // The sense moves only the receive synthesizer: above for 5986B.
  EXPECT_EQ(ReceiveSynthKhz(b, 45000), 45000 + 21600);
  // 45000 kHz is outside the 5986A's band, but `SynthesizerWord` does not check bands, so both
  // models can be given the same frequency. Family and step are equal too, which leaves the
  // offset's sense as the sole difference in the receive words: 23400 kHz against 66600 kHz.
  EXPECT_EQ(SynthesizerWord(a, 5, 45000), SynthesizerWord(b, 5, 45000));
  EXPECT_NE(SynthesizerWord(a, 5, ReceiveSynthKhz(a, 45000)),
            SynthesizerWord(b, 5, ReceiveSynthKhz(b, 45000)));
}

// Except in the last row, just one entry is wrong. 512012.5 is a whole multiple of 12.5, for
// example, so it is refused for the band and not for the step.
TEST(KarvonWords, RefusedChannelsNameTheirEntry) {
  const ModelNumbers n = NumbersOf(Model::k5913);
  struct Case {
    double step;
    Channel ch;
    Refusal refusal;
    Where where;
  } cases[] = {
      {6.25, {450000, 450000}, Refusal::kStepNotOffered, Where::kStep},
      {12.5, {399999, 450000}, Refusal::kOutOfBand, Where::kRx},
      {12.5, {450010, 450000}, Refusal::kOffStep, Where::kRx},
      {12.5, {450000, 512012.5}, Refusal::kOutOfBand, Where::kTx},
      {12.5, {450000, 450010}, Refusal::kOffStep, Where::kTx},
      // Both wrong: the receive frequency is asked first.
      {12.5, {399999, 450010}, Refusal::kOutOfBand, Where::kRx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ch.rx_khz) + "/" + std::to_string(c.ch.tx_khz));
    const ChannelWords w = ComputeChannel(n, c.step, c.ch);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.refusal, c.refusal);
    EXPECT_EQ(w.where, c.where);
  }
}

TEST(KarvonNibbleTable, RunningIndexAndReferenceCode) {
  NibbleTable t{};
  PutReferenceCode(t, 960);  // nibbles 0, 12, 3
  for (int word = 0; word < kWordCount; ++word) {
    EXPECT_EQ(t[8 * word + 5], 0) << word;
    EXPECT_EQ(t[8 * word + 6], 12) << word;
    EXPECT_EQ(t[8 * word + 7], 3) << word;
  }
  // Channel k's receive word at 16(k-1), its transmit word 8 further, from
  // the index the generator starts at.
  int16_t index = kFirstWordIndex;
  // Each call continues from the index the previous one returned, so the words must be put in
  // channel order, receive before transmit. The index then runs 4, 12, 20, 28 and so on. The 9s in
  // positions 5 to 7 are markers that must not reach the table.
  for (int k = 1; k <= kMaxChannels; ++k) {
    index = PutWord(t, index, {k, 1, 2, 3, 4, 9, 9, 9});
    EXPECT_EQ(index, ChannelAddress(k) + 4);
    index = PutWord(t, index, {k, 5, 6, 7, 8, 9, 9, 9});
    EXPECT_EQ(index, ChannelAddress(k) + 12);
  }
  // Reading back starts only after all the words are in, so a later word that overwrote an earlier
  // channel would be caught. The 0, 12, 3 in each word shows that the code put in beforehand
  // survived.
  for (int k = 1; k <= kMaxChannels; ++k) {
    const int base = ChannelAddress(k);
    const std::vector<int> got(t.begin() + base, t.begin() + base + 16);
    EXPECT_EQ(got, (std::vector<int>{k, 1, 2, 3, 4, 0, 12, 3, k, 5, 6, 7, 8, 0, 12, 3})) << k;
  }
}

TEST(KarvonImage, OneChannelDataFileByteForByte) {
  const Channel plan[] = {Simplex(450000)};
  const PlanImage p = ComputePlan(NumbersOf(Model::k5913), 12.5, plan);
  ASSERT_TRUE(p.ok());
  DataFileBytes expected;
  expected.fill(0x2E);
  // The first byte is the length, 255, which moves address a to file position a + 1. Then come the
  // receive word 4, 5, 6, 0, 0, 0, 12, 0 and the transmit word 8, 0, 7, 0, 0, 0, 12, 0, each
  // nibble with 0xF in the high half.
  const uint8_t head[17] = {0xFF, 0xF4, 0xF5, 0xF6, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0,
                            0xF8, 0xF0, 0xF7, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0};
  std::copy(std::begin(head), std::end(head), expected.begin());
  EXPECT_EQ(DataFileOf(p.image), expected);
  // Unused channels keep their zeros and the code in the nibble table.
  EXPECT_EQ(p.nibbles[16], 0);
  EXPECT_EQ(p.nibbles[16 + 6], 12);
  // The image does not carry those nibbles over: past the plan's last channel it holds the fill
  // byte.
  EXPECT_EQ(p.image[16], kUnusedByte);
}

TEST(KarvonImage, PlansFillTheirChannelsOnly) {
  const ModelNumbers n = NumbersOf(Model::k5986a);
  std::vector<Channel> plan;
  // Odd channels are duplex with TX 5000 kHz above RX, even ones simplex, and no two channels are
  // alike. A swapped word or a misplaced channel therefore changes the bytes.
  for (int k = 1; k <= 16; ++k)
    plan.push_back(k % 2 ? Channel{150000.0 + 10 * k, 155000.0 + 10 * k}
                         : Simplex(160000 + 10 * k));

  for (int count : {1, 3, 15, 16}) {
    SCOPED_TRACE(count);
    const PlanImage p = ComputePlan(n, 10, std::span(plan).first(count));
    ASSERT_TRUE(p.ok());
    for (int k = 1; k <= count; ++k) {
      const ChannelBytes bytes = BytesOf(ComputeChannel(n, 10, plan[k - 1]));
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), p.image.begin() + ChannelAddress(k))) << k;
    }
    // Three channels, for example, take addresses 0 to 47, and 48 to 255 must all be fill.
    for (int a = 16 * count; a < kEpromSize; ++a) EXPECT_EQ(p.image[a], kUnusedByte) << a;
    for (int a = 0; a < 16 * count; ++a) EXPECT_TRUE(IsDataByte(p.image[a])) << a;
  }

  // Sixteen channels fill the EPROM; the data file holds all but address 255.
  const PlanImage full = ComputePlan(n, 10, plan);
  ASSERT_TRUE(full.ok());
  // Address 255 is position 7 of channel 16's transmit word, the top nibble of the code. At 10 kHz
  // the code is 480, or nibbles 0, 14, 1, so the nibble is 1.
  const uint8_t last_tx_nibble =
      static_cast<uint8_t>(ComputeChannel(n, 10, plan[15]).transmit.word[7]);
  EXPECT_EQ(full.image[255], EpromByte(last_tx_nibble));
  const DataFileBytes file = DataFileOf(full.image);
  EXPECT_EQ(file[0], 255);
  EXPECT_TRUE(std::equal(full.image.begin(), full.image.begin() + 255, file.begin() + 1));
}

TEST(KarvonImage, RefusedPlans) {
  const ModelNumbers n = NumbersOf(Model::k5907);
  // Every channel here is valid by itself, so only their number can be refused.
  const std::vector<Channel> seventeen(17, Simplex(250000));
  struct Case {
    double step;
    std::vector<Channel> plan;
    Refusal refusal;
    int channel;
    Where where;
  } cases[] = {
      {10, {}, Refusal::kChannelCount, 0, Where::kNone},
      {10, seventeen, Refusal::kChannelCount, 0, Where::kNone},
      {5, {Simplex(250000)}, Refusal::kStepNotOffered, 0, Where::kStep},
      {10, {Simplex(250000), {250000, 280010}, Simplex(1)}, Refusal::kOutOfBand, 2, Where::kTx},
      {6.25, {Simplex(250000), Simplex(250003)}, Refusal::kOffStep, 2, Where::kRx},
  };
  // Channel 0 marks a refusal of the plan as a whole, for its count or step. In the fourth row
  // channel 3 is wrong too, but channel 2 is reported, as the first bad one in order. A bad
  // simplex frequency is named as RX, which is checked before TX.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan.size());
    const PlanImage p = ComputePlan(n, c.step, c.plan);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.refusal, c.refusal);
    EXPECT_EQ(p.channel, c.channel);
    EXPECT_EQ(p.where, c.where);
  }
}

// A record shorter than 255 bytes states its own length, here 3, and zeros follow its data. The
// bytes pass through unchanged, fill and 0xFF included.
TEST(KarvonImage, DataFileRecordOfAJoinedImage) {
  const uint8_t joined[3] = {0xF1, 0x2E, 0xFF};
  DataFileBytes expected{};
  expected[0] = 3;
  expected[1] = 0xF1;
  expected[2] = 0x2E;
  expected[3] = 0xFF;
  EXPECT_EQ(DataFileRecord(joined), expected);
}

}  // namespace
}  // namespace karvon
