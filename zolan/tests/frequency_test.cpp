/*
 * Checks how typed text becomes kHz: a single frequency with an optional unit, a frequency with a
 * shift added or subtracted, and a channel of one frequency or an RX/TX pair. Results are compared
 * as exact doubles, with no tolerance, so a rounding error in the last bit fails. Text that cannot
 * be read gives an empty result.
 */
#include "zolan/frequency.h"

#include <gtest/gtest.h>

#include <optional>

#include "kit/core/numbers.h"

namespace zolan {
namespace {

// A negative number is read as it stands, so range checks are left to the caller.
TEST(Frequency, UnitsReadToTheKhzTheScreensGet) {
  struct Case {
    const char* text;
    std::optional<double> khz;
  } cases[] = {
      {"145005", 145005},        {"145005k", 145005},         {"145005 kHz", 145005},
      {"145.005M", 145005},      {"145.005 MHz", 145005},     {"145.005mhz", 145005},
      {"450.0125M", 450012.5},   {"150.00625M", 150006.25},   {"1.45005e2M", 145005},
      {"145005.0", 145005},      {" 145005 ", 145005},        {"-145005", -145005},
      {"145,005", std::nullopt}, {"145.005 G", std::nullopt}, {"M", std::nullopt},
      {"", std::nullopt},        {"145.", std::nullopt},      {"1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFrequency(c.text), c.khz);
  }
  // In MHz the decimals move before the number becomes binary: the same
  // double as typing the kHz, where a division would be one bit off.
  EXPECT_EQ(ParseFrequency("145.0001M"), kit::ParseReal("145000.1"));
  EXPECT_EQ(ParseFrequency("0.3M"), 300.0);
}

// Each operand may carry its own unit; the last argument applies to those without one. In binary
// doubles 0.1 + 0.2 is 0.30000000000000004, so adding after conversion could miss 300.0.
TEST(Frequency, ShiftsAddInDecimal) {
  EXPECT_EQ(ParseShiftedFrequency("145.0001", "0.5999", 1, Unit::kMhz), 145600.0);
  EXPECT_EQ(ParseShiftedFrequency("145.6", "0.6", -1, Unit::kMhz), 145000.0);
  EXPECT_EQ(ParseShiftedFrequency("145.6", "600k", -1, Unit::kMhz), 145000.0);
  EXPECT_EQ(ParseShiftedFrequency("0.1", "0.2", 1, Unit::kMhz), 300.0);
  EXPECT_EQ(ParseShiftedFrequency("145.6", "x", 1, Unit::kMhz), std::nullopt);
}

// A simplex channel fills tx_khz too. An empty side or a second slash refuses the whole text.
TEST(Frequency, Channels) {
  auto simplex = ParseChannel("145005");
  ASSERT_TRUE(simplex);
  EXPECT_FALSE(simplex->duplex);
  EXPECT_EQ(simplex->tx_khz, 145005);
  auto duplex = ParseChannel("145.6M/145000");
  ASSERT_TRUE(duplex);
  EXPECT_TRUE(duplex->duplex);
  EXPECT_EQ(duplex->rx_khz, 145600);
  EXPECT_EQ(duplex->tx_khz, 145000);
  EXPECT_FALSE(ParseChannel("145005/"));
  EXPECT_FALSE(ParseChannel("/145005"));
  EXPECT_FALSE(ParseChannel("145005/145000/146000"));
}

}  // namespace
}  // namespace zolan
