// SPDX-License-Identifier: GPL-2.0-or-later
// The level bars: one bar per level value along the bottom edge, a quarter
// of the screen high for one channel at full level, yellow and half
// transparent at the base, transparent at the top.
#include <vector>

#include "overlay_fixture.h"

namespace {

class LevelBarsTest : public OverlayTest {
 protected:
  // Hands the player one mixed block: the first `loudFrames` frames at
  // (left, right), the rest silent.
  void mix(int loudFrames, int16_t left, int16_t right) {
    std::vector<int16_t> block;
    for (int i = 0; i < 1024; ++i) {
      const bool loud = i < loudFrames;
      block.insert(block.end(), {loud ? left : int16_t{0}, loud ? right : int16_t{0}});
    }
    layer.mixBlock(block.data(), 1024);
  }
  void drawBars() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawLevelBars();
  }
};

// Both channels at half level: the sum 1.0 gives 32765, a quarter of the
// screen. The clock stands still, so the bars show frames 0..511.
TEST_F(LevelBarsTest, BarsRiseAQuarterOfTheScreenForOneFullChannel) {
  mix(1024, 16384, 16384);
  drawBars();
  EXPECT_RGB_NEAR(at(0.3f, 0.999f), 128, 128, 0, 6);  // the base: yellow at half alpha
  // Half-way up the colour is (1, 0.625, 0.125) at alpha 0.25.
  EXPECT_RGB_NEAR(at(0.3f, 0.875f), 64, 40, 8, 6);
  EXPECT_RGB_NEAR(at(0.3f, 0.74f), 0, 0, 0, 1);  // above the top
  EXPECT_RGB_NEAR(at(0.999f, 0.999f), 128, 128, 0, 6);
}

TEST_F(LevelBarsTest, EachValueHasItsOwnBar) {
  mix(256, -32768, -32768);  // frames 0..255 at full level in both channels
  drawBars();
  EXPECT_GT(at(0.2f, 0.6f).r, 0);  // half the screen high
  EXPECT_RGB_NEAR(at(0.2f, 0.45f), 0, 0, 0, 1);
  EXPECT_RGB_NEAR(at(0.7f, 0.99f), 0, 0, 0, 1);  // the silent frames lie flat
  EXPECT_GT(at(254.5f / 512.0f, 0.99f).r, 100);
  EXPECT_RGB_NEAR(at(257.5f / 512.0f, 0.99f), 0, 0, 0, 1);
}

TEST_F(LevelBarsTest, FlatWhenSilentOrStopped) {
  mix(1024, 0, 0);
  drawBars();
  EXPECT_RGB_NEAR(at(0.5f, 0.999f), 0, 0, 0, 1);
  mix(1024, 16384, 16384);
  musicStop();
  drawBars();
  EXPECT_RGB_NEAR(at(0.5f, 0.999f), 0, 0, 0, 1);
}

// Drawn by the interactive layer, under the cursor.
TEST_F(LevelBarsTest, PartOfEveryInteractiveFrame) {
  mix(1024, 16384, 16384);
  moveTo(10, 10);
  frame(1000.0f);
  EXPECT_RGB_NEAR(at(0.5f, 0.999f), 0, 0, 0, 1);
  frame(1800.0f);
  EXPECT_RGB_NEAR(at(0.5f, 0.999f), 128, 128, 0, 6);
}

}  // namespace
