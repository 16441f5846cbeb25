// SPDX-License-Identifier: GPL-2.0-or-later
// The author's frame line on a real context: off at start, drawn at the
// bottom-left over what is there when toggled on (below the panel), gone
// again when toggled off and during the closing sequence.
#include <GL/gl.h>

#include <cstdlib>

#include "gfx/font.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"
#include "ui/frame_line.h"
#include "ui/overlay_state.h"

namespace {

class FrameLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every glyph a white square: the line shows as a lit strip.
    writeSolidGif("font.gif", 256, 256, 0xFFFFFF);
    createBitmapFont("font.gif", 60, 25);
    ASSERT_NE(g_font, nullptr);
    if (frameLineShown()) toggleFrameLine();
    overlayResetState();
  }
  void TearDown() override {
    if (frameLineShown()) toggleFrameLine();
    overlayResetState();
    destroyBitmapFont();
  }
  // Clears to dark blue, draws the line, and counts the lit pixels of the
  // window's bottom-left strip and of the rest.
  void drawAndCount(int* litInStrip, int* litElsewhere) {
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrameLine(12.5, "layouts/hall.txt");
    unsigned char pixels[kWidth * kHeight * 4];
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    *litInStrip = *litElsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool lit = pixels[(y * kWidth + x) * 4] > 200;
        const bool inStrip = y < kHeight / 20 && x < kWidth * 3 / 4;  // the bottom 5 % (rows come bottom first)
        (inStrip ? *litInStrip : *litElsewhere) += lit ? 1 : 0;
      }
  }
  static constexpr int kWidth = 320, kHeight = 240;
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl{kWidth, kHeight};
};

TEST_F(FrameLineTest, ToggledOnItShowsAtTheBottomLeftAndOffItLeavesNothing) {
  int strip = 0, elsewhere = 0;
  EXPECT_FALSE(frameLineShown());
  drawAndCount(&strip, &elsewhere);
  EXPECT_EQ(strip + elsewhere, 0);

  toggleFrameLine();
  EXPECT_TRUE(frameLineShown());
  drawAndCount(&strip, &elsewhere);
  // "12.5 MS LAYOUTS/HALL.TXT": 24 glyphs of 7 by 7 pixels, the spaces lit
  // too with this font.
  EXPECT_GT(strip, 24 * 7 * 7 / 2);
  EXPECT_EQ(elsewhere, 0);

  toggleFrameLine();
  drawAndCount(&strip, &elsewhere);
  EXPECT_EQ(strip + elsewhere, 0);
}

TEST_F(FrameLineTest, TheClosingSequenceHidesIt) {
  toggleFrameLine();
  overlayState().endingStarted = 1;
  int strip = 0, elsewhere = 0;
  drawAndCount(&strip, &elsewhere);
  EXPECT_EQ(strip + elsewhere, 0);
  EXPECT_TRUE(frameLineShown()) << "still on for the next run of the show";
}

}  // namespace
