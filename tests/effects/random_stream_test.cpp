#include "effects/random_stream.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(RandomStream, FollowsTheLinearCongruentialFormulaFromSeedOne) {
  resetRandomStream();
  uint32_t seed = 1;
  for (int i = 0; i < 1000; ++i) {
    seed = seed * 214013u + 2531011u;
    const int expected = static_cast<int>((seed >> 16) & 0x7FFF);
    ASSERT_EQ(randomValue(), expected) << "value " << i;
  }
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
