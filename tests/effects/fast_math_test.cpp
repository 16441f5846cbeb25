#include "effects/fast_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

TEST(FastInvSqrt, StaysWithinTheOneStepErrorOverManyMagnitudes) {
  for (float x : {1e-6f, 0.01f, 0.5f, 1.0f, 2.0f, 3.0f, 100.0f, 12345.0f, 1e8f}) {
    const float exact = 1.0f / std::sqrt(x);
    EXPECT_NEAR(fastInvSqrt(x) / exact, 1.0f, 2e-3f) << x;
  }
}

TEST(FastInvSqrt, OneStepFromTheMagicGuessGivesTheKnownValueForOne) {
  // Guess for 1.0: bits 0x5F3759DF - (0x3F800000 >> 1) = 0x3F7759DF.
  const float guess = std::bit_cast<float>(0x3F7759DFu);
  const float expected = guess * (1.5f - 0.5f * guess * guess);
  EXPECT_NEAR(fastInvSqrt(1.0f), expected, 1e-4f);
}
