// SPDX-License-Identifier: GPL-2.0-or-later
// The frame clock read through a clock the test moves by hand: the first
// frame, the rate, a long run's drift and a frame that takes too long.
#include "show/frame_clock.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

double g_nowMs = 0.0;
double testClock() { return g_nowMs; }

TEST(FrameClockTest, WallClockGivesThirtyThreeFramesPerSecond) {
  struct Case {
    const char* what;
    double startMs;
    std::vector<double> advancesAtMs;  // wall time of each advance after the first
    float expected;                    // frame time after the last
    float tolerance;
  } cases[] = {
      {"one second in one step", 5000.0, {1000.0}, 33.0f, 1e-4f},
      {"one second in 33 steps", 0.0, {}, 33.0f, 1e-3f},
      {"a long run of uneven frames does not drift", 0.0, {}, 3300.0f, 0.005f},
      {"a slow frame jumps ahead, it does not slow the show", 0.0, {30.3, 60.6, 560.6, 590.9}, 19.5f, 1e-3f},
      {"no time, no frames", 100.0, {0.0, 0.0}, 0.0f, 0.0f},
  };
  for (int k = 1; k <= 33; ++k) cases[1].advancesAtMs.push_back(1000.0 * k / 33.0);
  for (double ms = 0.0; ms < 100000.0;) {  // 23, 31 and 37 ms frames in turn, 100 s in all
    for (double step : {23.0, 31.0, 37.0}) cases[2].advancesAtMs.push_back(ms += step);
  }
  cases[2].expected = static_cast<float>(cases[2].advancesAtMs.back() * 0.033);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameClock clock;
    clock.clockMs = testClock;
    g_nowMs = 0.0;
    startFrameClock(&clock, false);
    g_nowMs = c.startMs;  // loading time before the first frame does not count
    EXPECT_EQ(advanceFrameClock(&clock), 0.0f) << "the first frame is frame 0";
    float t = 0.0f;
    for (double ms : c.advancesAtMs) {
      g_nowMs = c.startMs + ms;
      t = advanceFrameClock(&clock);
    }
    EXPECT_NEAR(t, c.expected, c.tolerance);
  }
}

TEST(FrameClockTest, FixedStepIgnoresTheWallClock) {
  FrameClock clock;
  clock.clockMs = testClock;
  g_nowMs = 0.0;
  startFrameClock(&clock, true);
  const std::vector<double> wall = {0.0, 1.0, 5000.0, 5000.0, 9.0e6};
  std::vector<float> frames;
  for (double ms : wall) {
    g_nowMs = ms;
    frames.push_back(advanceFrameClock(&clock));
  }
  EXPECT_EQ(frames, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}));
}

// The timeline sets the frame time where it loops; the clock goes on from
// there at the same rate.
TEST(FrameClockTest, AFrameTimeSetFromOutsideIsWhereTheClockGoesOn) {
  FrameClock clock;
  clock.clockMs = testClock;
  g_nowMs = 0.0;
  startFrameClock(&clock, false);
  advanceFrameClock(&clock);
  g_nowMs = 10000.0;
  EXPECT_NEAR(advanceFrameClock(&clock), 330.0f, 1e-3f);
  clock.frame = 2.0f;
  g_nowMs = 11000.0;
  EXPECT_NEAR(advanceFrameClock(&clock), 35.0f, 1e-3f);
}

}  // namespace
