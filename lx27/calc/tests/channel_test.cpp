/*
 * Checks the channel arithmetic in both directions against hand-worked numbers and against itself.
 * Worked rows pin down rounding, range limits and refusal order; sweeps over the frequency raster
 * then hold ProgramEveryBand and ProgrammableBands to what ProgramChannel says for one band. The
 * inverse tests feed the frequencies they get back through the forward path and expect the same N,
 * pins and remainders. The expected values rest on the offsets in kCrystalBands, so a changed
 * offset shifts many of them.
 */
#include "lx27/calc/channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace lx27 {
namespace {

// Pins as the result screen reads them: pin 15 TX, RX, then pin 16 TX, RX.
std::string Pins(const DividerPair& d) {
  // TX and RX alternate, so "0011" is pin 16 high on both sides and "0001" is pin 16 high on RX
  // alone.
  return {d.tx.pin15, d.rx.pin15, d.tx.pin16, d.rx.pin16};
}

struct Worked {
  const char* name;
  Channel channel;
  int band;
  Refusal refusal;
  Where where;
  int ntx, nrx;      // the remainders shown, or N itself when refused
  const char* pins;  // as Pins() gives them
};

// Each row is (frequency - offset) / step. 150000 on band 1 gives 14995 / 5 = 2999, which is pin
// 16 and 999; at 10 kHz it gives 1499.5, which drops to 1499, pin 15 and 499; at 12.5 kHz it gives
// 1199.6, which rises to 1200, pin 15 and 200. 135000 at 6.25 kHz gives -0.8, which truncates to 0
// and still fits, while 140000 on band 2 gives exactly -1 and does not.
const Worked kWorked[] = {
    {"top_of_band_1", Simplex(5, 150000), 1, Refusal::kNone, Where::kNone, 999, 999, "0011"},
    {"one_step_past_band_1", Simplex(5, 150005), 1, Refusal::kCannotProgram, Where::kSimplex, 3000,
     3000, "0000"},
    {"band_1_offset", Simplex(5, 135005), 1, Refusal::kNone, Where::kNone, 0, 0, "0000"},
    {"below_band_2", Simplex(5, 140000), 2, Refusal::kCannotProgram, Where::kSimplex, -1, -1,
     "0000"},
    {"below_the_offset_rounds_to_0", Simplex(6.25, 135000), 1, Refusal::kNone, Where::kNone, 0, 0,
     "0000"},
    {"half_goes_down", Simplex(10, 150000), 1, Refusal::kNone, Where::kNone, 499, 499, "1100"},
    {"twelve_and_a_half", Simplex(12.5, 150000), 1, Refusal::kNone, Where::kNone, 200, 200, "1100"},
    {"band_3_fraction", Simplex(12.5, 150012.5), 3, Refusal::kNone, Where::kNone, 161, 161, "0000"},
    {"duplex_two_numbers", Duplex(5, 145005, 135500), 1, Refusal::kNone, Where::kNone, 99, 0,
     "0001"},
    {"duplex_rx_past_the_divider", Duplex(5, 150005, 150000), 1, Refusal::kCannotProgram,
     Where::kRx, 2999, 3000, "0000"},
    {"duplex_tx_below_the_band", Duplex(5, 150005, 150000), 4, Refusal::kCannotProgram, Where::kTx,
     -1, 0, "0000"},
    {"duplex_both_out", Duplex(5, 135000, 155005), 2, Refusal::kCannotProgram, Where::kRxAndTx,
     3000, -1001, "0000"},
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// struct's bytes.
void PrintTo(const Worked& w, std::ostream* os) {
  *os << w.name;
}

class Lx27Channel : public ::testing::TestWithParam<Worked> {};

TEST_P(Lx27Channel, DividersPinsAndRemaindersOrWhyNot) {
  const Worked& w = GetParam();
  const ChannelResult r = ProgramChannel(w.channel, w.band);
  EXPECT_EQ(r.refusal, w.refusal);
  EXPECT_EQ(r.where, w.where);
  // Fatal, because the next line dereferences it. It holds for refused rows too, since each row
  // has valid entries and a real band and can fail only at the divider.
  ASSERT_NE(r.crystals, nullptr);
  EXPECT_EQ(r.crystals->band, w.band);
  EXPECT_EQ(r.dividers.cannot_program, !r.ok());
  const DividerSide& tx = r.dividers.tx;
  const DividerSide& rx = r.dividers.rx;
  // A refused channel is never split and its remainders stay 0, so N itself is compared there.
  EXPECT_EQ(r.ok() ? tx.remainder : tx.n, w.ntx);
  EXPECT_EQ(r.ok() ? rx.remainder : rx.n, w.nrx);
  EXPECT_EQ(Pins(r.dividers), w.pins);
  // The band set has to agree with the single-band answer, for refused rows as well.
  EXPECT_EQ(ProgrammableBands(w.channel).Contains(w.band), r.ok());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lx27, Lx27Channel, ::testing::ValuesIn(kWorked),
                         [](const auto& info) { return std::string(info.param.name); });

// Several rows carry two faults to show which one wins: RX 134995 is reported before the off-step
// TX 150001, and an off-step frequency before band 8. 150006.25 / 12.5 is 12000.5, so that RX is
// off the step.
TEST(Lx27ChannelEntry, AreRefusedInTheOrderTheyAreAskedFor) {
  const struct {
    Channel channel;
    int band;
    Refusal refusal;
    Where where;
  } cases[] = {
      {Simplex(7.5, 150000), 1, Refusal::kStepNotListed, Where::kNone},
      {Simplex(5, 150001), 1, Refusal::kOffStep, Where::kSimplex},
      {Simplex(5, 175005), 1, Refusal::kOutOfBand, Where::kSimplex},
      {Duplex(5, 134995, 150001), 1, Refusal::kOutOfBand, Where::kRx},
      {Duplex(5, 150000, 150001), 1, Refusal::kOffStep, Where::kTx},
      {Duplex(12.5, 150006.25, 150000), 1, Refusal::kOffStep, Where::kRx},
      // The band is chosen after the entries, so a bad entry is told first.
      {Simplex(5, 150001), 8, Refusal::kOffStep, Where::kSimplex},
      {Simplex(5, 150000), 0, Refusal::kNoSuchBand, Where::kNone},
      {Simplex(5, 150000), 8, Refusal::kNoSuchBand, Where::kNone},
  };
  for (const auto& c : cases) {
    const ChannelResult r = ProgramChannel(c.channel, c.band);
    EXPECT_EQ(r.refusal, c.refusal) << c.channel.rx_khz << "/" << c.channel.tx_khz;
    EXPECT_EQ(r.where, c.where) << c.channel.rx_khz << "/" << c.channel.tx_khz;
    // No row here gets as far as the divider, so crystals stays null even where only the band is
    // wrong.
    EXPECT_EQ(r.crystals, nullptr);
    // The entries alone know nothing of the band.
    const Refusal entry = c.refusal == Refusal::kNoSuchBand ? Refusal::kNone : c.refusal;
    EXPECT_EQ(CheckChannel(c.channel).refusal, entry);
  }
}

// Writes the set as ascending digits, so bands 1, 2 and 3 read "123" and an empty set reads "".
std::string Bands(BandSet set) {
  std::string s;
  for (int b = 1; b <= kBandCount; ++b) {
    if (set.Contains(b)) s += static_cast<char>('0' + b);
  }
  return s;
}

// A band counts only if both sides fit. 175000 at 12.5 kHz is 3200 steps above band 1 but 2800
// above band 2, hence "234567". In the 160000/150000 duplex row band 4 still serves, because TX
// lies 0.4 of a step below its offset and truncates to 0; band 5 would need -203.
TEST(Lx27Bands, WhichCrystalPairsReachTheChannel) {
  const struct {
    Channel channel;
    const char* bands;
  } cases[] = {
      {Simplex(5, 150000), "123"},  // band 4's offset lies 5 kHz above
      {Simplex(12.5, 175000), "234567"},
      {Simplex(5, 135000), ""},  // below every offset by more than half a step
      {Simplex(6.25, 135000), "1"},
      {Duplex(5, 135000, 175000), ""},  // 8000 steps apart
      {Duplex(12.5, 160000, 150000), "1234"},
      {Simplex(5, 150001), ""},  // refused entry
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bands(ProgrammableBands(c.channel)), c.bands)
        << c.channel.rx_khz << "/" << c.channel.tx_khz;
  }
  // Bit 7 is set in 0xFF, so only the range test in Contains turns band 8 away; for band 0 the
  // same test prevents a shift by -1.
  EXPECT_FALSE(BandSet{0x7F}.Contains(0));
  EXPECT_FALSE(BandSet{0xFF}.Contains(8));
}

// ProgramEveryBand gives, band by band, what ProgramChannel gives.
void ExpectEveryBandAgrees(const Channel& c) {
  const EveryBand every = ProgramEveryBand(c);
  const EntryCheck entry = CheckChannel(c);
  EXPECT_EQ(every.entry.refusal, entry.refusal);
  EXPECT_EQ(every.entry.where, entry.where);
  EXPECT_EQ(every.programmable.bits, ProgrammableBands(c).bits);
  for (int b = 1; b <= kBandCount; ++b) {
    const ChannelResult one = ProgramChannel(c, b);
    const ChannelResult& all = every.bands[b - 1];
    // A fatal failure leaves only this helper, not the test that called it. ASSERT macros need a
    // void function, so the return type has to stay void.
    ASSERT_EQ(all.refusal, one.refusal) << c.rx_khz << "/" << c.tx_khz << " band " << b;
    EXPECT_EQ(all.where, one.where);
    // The pointers themselves must match: both paths hand out rows of the one kCrystalBands table.
    EXPECT_EQ(all.crystals, one.crystals);
    EXPECT_EQ(all.dividers.tx.n, one.dividers.tx.n);
    EXPECT_EQ(all.dividers.rx.n, one.dividers.rx.n);
    EXPECT_EQ(all.dividers.tx.remainder, one.dividers.tx.remainder);
    EXPECT_EQ(all.dividers.rx.remainder, one.dividers.rx.remainder);
    EXPECT_EQ(Pins(all.dividers), Pins(one.dividers));
    EXPECT_EQ(all.dividers.tx.fault, one.dividers.tx.fault);
    EXPECT_EQ(all.dividers.rx.fault, one.dividers.rx.fault);
    EXPECT_EQ(every.programmable.Contains(b), one.ok());
  }
}

// 135000 is a multiple of all four steps, and each step is exact in binary, so adding it
// repeatedly never drifts and the sweep ends on 175000 itself. At 5 kHz that makes 8001 points.
TEST(Lx27Bands, AgreeWithTheChannelOnEveryRasterPoint) {
  for (double step : kStepsKhz) {
    for (double f = kLowestKhz; f <= kHighestKhz; f += step) {
      const Channel c = Simplex(step, f);
      const BandSet set = ProgrammableBands(c);
      for (int b = 1; b <= kBandCount; ++b) {
        ASSERT_EQ(set.Contains(b), ProgramChannel(c, b).ok())
            << f << " at " << step << " band " << b;
      }
    }
  }
}

TEST(Lx27Bands, AllAtOnceAgreeWithOneAtATime) {
  for (double step : kStepsKhz) {
    // A stride of 37 steps thins the sweep but keeps f on the raster.
    for (double f = kLowestKhz; f <= kHighestKhz; f += 37 * step) {
      ExpectEveryBandAgrees(Simplex(step, f));
      // 600 and 4600 are multiples of every step, so TX stays on the raster. Where f + 600 would
      // pass 175000 the shift goes down instead: RX 175000 takes TX 170400.
      ExpectEveryBandAgrees(Duplex(step, f, f + 600 > kHighestKhz ? f - 4600 : f + 600));
    }
  }
  // Refused entries, in each place.
  ExpectEveryBandAgrees(Simplex(7.5, 150000));
  ExpectEveryBandAgrees(Simplex(5, 150001));
  ExpectEveryBandAgrees(Duplex(5, 134995, 150000));
  ExpectEveryBandAgrees(Duplex(5, 150000, 150001));
}

TEST(Lx27Bands, OffsetIsFourTimesTheTxCrystalInWholeKhzAndTheTextsNameTheCrystals) {
  for (int b = 1; b <= kBandCount; ++b) {
    const CrystalBand* row = FindBand(b);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->band, b);
    // 33.7513 * 4000 is 135005.2 and floors to 135005. The 1e-6 keeps a product that lands a hair
    // under a whole number from flooring one too low.
    EXPECT_EQ(row->offset_khz, std::floor(row->tx_crystal_mhz * 4000 + 1e-6)) << b;
    char tx[16], rx[16];
    std::snprintf(tx, sizeof tx, "%.4f Mhz", row->tx_crystal_mhz);
    std::snprintf(rx, sizeof rx, "%.4f Mhz", row->rx_crystal_mhz);
    if (b == 3) tx[2] = ',';  // as the workshop has always read it
    EXPECT_STREQ(row->tx_crystal_text, tx);
    EXPECT_STREQ(row->rx_crystal_text, rx);
  }
  EXPECT_EQ(FindBand(0), nullptr);
  EXPECT_EQ(FindBand(8), nullptr);
}

// N and 2999 - N are both in range and never equal, since 2999 is odd, so a mix-up of TX and RX
// shows.
TEST(Lx27Inverse, GivesTheChannelTheCalculatorTurnsBackIntoTheSameNumbers) {
  const int numbers[] = {0, 1, 499, 999, 1000, 1999, 2000, 2999};
  for (const CrystalBand& b : kCrystalBands) {
    for (double step : kStepsKhz) {
      for (int n : numbers) {
        const InverseResult inv = InverseDuplex(b.band, step, n, 2999 - n);
        ASSERT_TRUE(inv.ok());
        EXPECT_EQ(inv.tx_khz, b.offset_khz + n * step);
        EXPECT_EQ(ChannelDivider(inv.tx_khz, b.offset_khz, step), n);
        EXPECT_EQ(ChannelDivider(inv.rx_khz, b.offset_khz, step), 2999 - n);
        // Some results are no valid entry and cannot go forward: band 1 at 10 kHz always gives
        // 135005 + 10 N, off the step. ChannelDivider makes no entry check, so the comparisons
        // above hold for them too.
        if (inv.tx_entry != Refusal::kNone || inv.rx_entry != Refusal::kNone) continue;
        // Mind the order: Duplex takes RX first, InverseDuplex takes TX first.
        const ChannelResult fwd = ProgramChannel(Duplex(step, inv.rx_khz, inv.tx_khz), b.band);
        ASSERT_TRUE(fwd.ok()) << inv.rx_khz << "/" << inv.tx_khz;
        EXPECT_EQ(Pins(fwd.dividers), Pins(inv.dividers));
        EXPECT_EQ(fwd.dividers.tx.remainder, inv.dividers.tx.remainder);
        EXPECT_EQ(fwd.dividers.rx.remainder, inv.dividers.rx.remainder);
      }
    }
  }
}

// Band 1 at 10 kHz with N 1499 gives 135005 + 14990 = 149995. Band 7 at 12.5 kHz gives 160005 +
// 37487.5 = 197492.5, which is off the step too, but the range is tested first.
TEST(Lx27Inverse, ToldWhenTheCalculatorCouldNotHaveGivenTheChannel) {
  const struct {
    int band;
    double step;
    int n;
    double khz;
    Refusal entry;
  } cases[] = {
      {1, 5, 2999, 150000, Refusal::kNone},
      {3, 12.5, 161, 150012.5, Refusal::kNone},
      {1, 10, 1499, 149995, Refusal::kOffStep},  // band 1 sits 5 kHz off the 10 kHz raster
      {7, 12.5, 2999, 197492.5, Refusal::kOutOfBand},
  };
  for (auto c : cases) {
    const InverseResult r = InverseSimplex(c.band, c.step, c.n);
    // An entry refusal sits in tx_entry and rx_entry and does not make the inverse itself fail.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.tx_khz, c.khz);
    EXPECT_EQ(r.rx_khz, c.khz);
    EXPECT_EQ(r.tx_entry, c.entry) << c.khz;
    EXPECT_EQ(r.rx_entry, c.entry) << c.khz;
  }
  const InverseResult r = InverseSimplex(1, 5, 2999);
  EXPECT_EQ(Pins(r.dividers), "0011");
  EXPECT_EQ(r.dividers.tx.remainder, 999);
  EXPECT_STREQ(r.crystals->tx_crystal_text, "33.7513 Mhz");
}

// Every channel an N stands for: one a step from the next, but two for N 0
// where the band's offset is off the step, since below it the divider
// counts toward zero.
TEST(Lx27Inverse, EveryChannelOfAnN) {
  for (const CrystalBand& b : kCrystalBands) {
    for (double step : {5.0, 6.25, 10.0, 12.5}) {
      for (int n = 0; n <= 2999; ++n) {
        const DividerChannels channels = ChannelsOfDivider(b, step, n);
        // An N whose frequencies all lie above 175000 has count 0 and nothing to check here.
        for (int i = 0; i < channels.count; ++i) {
          const Channel ch{step, channels.khz[i], channels.khz[i], false};
          const ChannelResult r = ProgramChannel(ch, b.band);
          ASSERT_TRUE(r.ok()) << b.band << " " << step << " " << n;
          EXPECT_EQ(r.dividers.tx.n, n);
        }
        if (n > 0) {
          EXPECT_LE(channels.count, 1) << b.band << " " << step << " " << n;
        }
      }
    }
  }
  // 135000 gives -0.5, which truncates to 0, and 135010 gives 0.5, an exact half that goes down to
  // 0, so both channels share N 0.
  const DividerChannels zero = ChannelsOfDivider(*FindBand(1), 10, 0);
  ASSERT_EQ(zero.count, 2);
  EXPECT_EQ(zero.khz[0], 135000);
  EXPECT_EQ(zero.khz[1], 135010);
  const InverseResult r = InverseSimplex(1, 10, 0);
  EXPECT_EQ(r.tx_programmed.count, 2);
  EXPECT_EQ(r.rx_programmed.khz[1], 135010);
}

// 70000 does not fit int16_t, so it also shows that the range is tested before narrowing. A
// simplex number is out on both sides at once, yet is reported as kSimplex.
TEST(Lx27Inverse, RefusesWhatTheDividerCannotTake) {
  const struct {
    InverseResult result;
    Refusal refusal;
    Where where;
  } cases[] = {
      {InverseSimplex(1, 5, 3000), Refusal::kDividerOutOfRange, Where::kSimplex},
      {InverseSimplex(1, 5, -1), Refusal::kDividerOutOfRange, Where::kSimplex},
      {InverseDuplex(1, 5, 100, -1), Refusal::kDividerOutOfRange, Where::kRx},
      {InverseDuplex(1, 5, 3000, 100), Refusal::kDividerOutOfRange, Where::kTx},
      {InverseDuplex(1, 5, 3000, 70000), Refusal::kDividerOutOfRange, Where::kRxAndTx},
      {InverseSimplex(8, 5, 100), Refusal::kNoSuchBand, Where::kNone},
      {InverseSimplex(1, 7, 100), Refusal::kStepNotListed, Where::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.refusal, c.refusal);
    EXPECT_EQ(c.result.where, c.where);
    // Refusals return before any frequency is worked out, so the field keeps its default 0.
    EXPECT_EQ(c.result.tx_khz, 0);
  }
}

}  // namespace
}  // namespace lx27
