// SPDX-License-Identifier: GPL-2.0-or-later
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

// Values of the one-step magic-number estimate worked out apart from this
// code (the same bit steps in single precision by another program): a
// different constant, shift or Newton step moves them.
TEST(FastInvSqrt, OneStepFromTheMagicGuessGivesTheKnownValues) {
  const struct {
    float x, expected;
  } cases[] = {
      {1.0f, 0.99830717f}, {4.0f, 0.49915358f}, {2.0f, 0.70693004f}, {0.25f, 1.99661434f}, {100.0f, 0.09984488f},
  };
  for (const auto& c : cases) EXPECT_NEAR(fastInvSqrt(c.x), c.expected, c.expected * 2e-7f) << c.x;
}
