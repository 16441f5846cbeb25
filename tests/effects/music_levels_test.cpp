// SPDX-License-Identifier: GPL-2.0-or-later
// The smoothed music levels with the music stopped (the meters read 0.5).
#include "effects/music_levels.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectLevels, StartValuesAndConvergenceToHalfWithTheMusicStopped) {
  resetEffectLevels();
  EXPECT_FLOAT_EQ(knotLevel(), 0.5f);
  EXPECT_FLOAT_EQ(metaLevelLeft(), 0.33f);
  EXPECT_FLOAT_EQ(metaLevelRight(), 0.33f);
  float expected = 0.33f;
  for (int i = 0; i < 24; ++i) {
    stepMetaLevels();
    // Each step halves the gap to 0.5: 0.33, 0.415, 0.4575; after 24 steps the initial 0.17 is
    // down to about 1e-8.
    expected = (0.5f + expected) * 0.5f;
    EXPECT_FLOAT_EQ(metaLevelLeft(), expected);
    EXPECT_FLOAT_EQ(metaLevelRight(), expected);
    // The knot level starts at the meter reading, so stepping must leave it there.
    EXPECT_FLOAT_EQ(stepKnotLevel(), 0.5f);
  }
  EXPECT_NEAR(metaLevelLeft(), 0.5f, 1e-6f);
  // The levels are shared state that outlives this test.
  resetEffectLevels();
  EXPECT_FLOAT_EQ(metaLevelLeft(), 0.33f);
}

}  // namespace
