// SPDX-License-Identifier: GPL-2.0-or-later
#include "effects/random_stream.h"

#include <gtest/gtest.h>

#include <cstdint>

// The stream's first values from seed 1, as the classic C library generator
// (multiplier 214013, increment 2531011, bits 16..30) gives them; pinned as
// literals so that a wrong constant or shift cannot pass.
TEST(RandomStream, FirstValuesFromSeedOneAreTheClassicOnes) {
  resetRandomStream();
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
    EXPECT_EQ(randomValue(), expected);
}

TEST(RandomStream, ValuesStayInRangeAndResetRestartsTheSequence) {
  resetRandomStream();
  int first[8];
  for (int& v : first) v = randomValue();
  int low = kRandomMax, high = 0;
  for (int i = 0; i < (1 << 20); ++i) {
    const int v = randomValue();
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, kRandomMax);
  resetRandomStream();
  for (int v : first) EXPECT_EQ(randomValue(), v);
}
