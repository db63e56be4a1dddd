#include "karvon/generator.h"

#include <gtest/gtest.h>

TEST(Karvon, Builds) {}
