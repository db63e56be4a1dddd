#include "zolan/frequency.h"

#include <gtest/gtest.h>

namespace zolan {
namespace {

TEST(Frequency, Placeholder) {
  EXPECT_EQ(ParseFrequency("145.005M"), 145005.0);
}

}  // namespace
}  // namespace zolan
