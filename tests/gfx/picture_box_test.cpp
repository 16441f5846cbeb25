// SPDX-License-Identifier: GPL-2.0-or-later
// Where a picture made for the 4:3 frame goes in viewports of every shape:
// all of a 4:3 one, a centred box between bars in any other, its shape kept
// to the pixel.
#include <gtest/gtest.h>

#include "gfx/screen_space.h"

namespace {

TEST(PictureBoxTest, KeepsTheShapeBetweenCentredBars) {
  const struct {
    int width, height;
    ViewportBox box;
  } cases[] = {
      {1024, 768, {0, 0, 1024, 768}},   {640, 480, {0, 0, 640, 480}},   {320, 240, {0, 0, 320, 240}},
      {1280, 720, {160, 0, 960, 720}},  {1920, 1080, {240, 0, 1440, 1080}},
      {2560, 1080, {560, 0, 1440, 1080}},  // 21:9
      {1280, 1024, {0, 32, 1280, 960}},  // 5:4: bars above and below
      {480, 640, {0, 140, 480, 360}},    {101, 75, {0, 0, 100, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ViewportBox b = pictureBox(c.width, c.height);
    EXPECT_EQ(b.x, c.box.x);
    EXPECT_EQ(b.y, c.box.y);
    EXPECT_EQ(b.width, c.box.width);
    EXPECT_EQ(b.height, c.box.height);
  }
}

}  // namespace
