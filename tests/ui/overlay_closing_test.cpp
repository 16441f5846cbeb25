// SPDX-License-Identifier: GPL-2.0-or-later
// Leaving: Space or the exit button start the closing sequence, which
// covers the screen with the two end pictures, fades to black and sets
// playbackFinished 370 frames later.
#include "overlay_fixture.h"

namespace {

constexpr float kStart = 1800.0f;

TEST_F(OverlayTest, SpaceBeforeTheInteractiveLayerWaitsForIt) {
  g_input.lastKey = 32;
  for (float t : {900.0f, 1500.0f, 1749.5f}) {
    frame(t);
    EXPECT_EQ(overlayState().endingStarted, 0) << t;
  }
  frame(1750.0f);
  EXPECT_EQ(overlayState().endingStarted, 1);
  EXPECT_EQ(overlayState().endStartTime, 1750.0f);
  frame(1750.0f + 369.5f);
  EXPECT_EQ(playbackFinished, 0);
  frame(1750.0f + 370.0f);
  EXPECT_EQ(playbackFinished, 1);
}

TEST_F(OverlayTest, ExitButtonStartsTheClosingSequence) {
  // A click beside it does nothing.
  clickAt(497, 5);
  frame(kStart);
  EXPECT_EQ(overlayState().exitRequested, 0);
  EXPECT_EQ(overlayState().endingStarted, 0);
  clickAt(505, 5);
  frame(kStart + 1.0f);
  const OverlayState& s = overlayState();
  EXPECT_EQ(s.exitRequested, 1);
  EXPECT_EQ(s.endingStarted, 1);
  EXPECT_EQ(s.endStartTime, kStart + 1.0f);
  EXPECT_EQ(g_input.mouseButtons, 0);
  for (float e : {1.0f, 100.0f, 300.0f, 369.0f}) {
    frame(kStart + 1.0f + e);
    EXPECT_EQ(playbackFinished, 0) << e;
  }
  frame(kStart + 371.0f);
  EXPECT_EQ(playbackFinished, 1);
}

// Blue first cover, green second, then black, over the black screen. The
// exit button in the corner shows until the first cover hides it.
TEST_F(OverlayTest, EndPicturesFadeInOneAfterTheOtherThenBlack) {
  moveTo(20, 300);
  g_input.lastKey = 32;
  frame(kStart);
  struct Case {
    float e;
    int r, g, b;
  };
  const Case cases[] = {
      {0.0f, 0, 0, 0},       {40.0f, 0, 0, 128},   {80.0f, 0, 0, 255},  {200.0f, 0, 0, 255},
      {240.0f, 0, 128, 128}, {280.0f, 0, 255, 0},  {320.0f, 0, 255, 0}, {345.0f, 0, 128, 0},
      {369.0f, 0, 5, 0},     {370.0f, 0, 0, 0},    {500.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    frame(kStart + c.e);
    EXPECT_RGB_NEAR(at(0.5f, 0.5f), c.r, c.g, c.b, 8);
    const Rgb corner = at(0.985f, 0.015f);
    if (c.e == 0.0f)
      EXPECT_RGB_NEAR(corner, 48, 48, 48, 4);
    else if (c.e >= 80.0f)
      EXPECT_RGB_NEAR(corner, c.r, c.g, c.b, 8);
  }
}

TEST_F(OverlayTest, InputIsOffOnceTheClosingSequenceRuns) {
  const float t = showPanel(kStart);
  g_input.lastKey = 32;
  frame(t);
  ASSERT_EQ(overlayState().endingStarted, 1);
  // Clicks, keys and the cursor are no longer read.
  clickAt(buttonCentreX(6), buttonCentreY(6));
  g_input.lastKey = 39;
  frame(t + 10.0f);
  EXPECT_EQ(musicCurrentTune(), 0);
  EXPECT_EQ(g_input.mouseButtons, kClickLeft);
  EXPECT_EQ(g_input.lastKey, 39);
  EXPECT_EQ(overlayState().endStartTime, t);  // not restarted
  clickAt(490, 5);
  frame(t + 20.0f);
  EXPECT_EQ(overlayState().panelTarget, 1);
  EXPECT_NE(overlayState().mouseU, 490.0f / 512.0f);
}

}  // namespace
