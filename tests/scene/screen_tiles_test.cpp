// SPDX-License-Identifier: GPL-2.0-or-later
// Marked screen tiles turned into rectangles that do not overlap, and
// rectangles cut to a box.
#include "scene/screen_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool inside(const ViewportBox& b, int x, int y) { return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height; }

// Every pixel of the screen is in at most one box; the marked tiles' pixels
// in exactly one.
void expectExactCover(const std::vector<ViewportBox>& boxes, int width, int height, int tile,
                      const std::vector<std::vector<char>>& marked) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int in = 0;
      for (const ViewportBox& b : boxes) in += inside(b, x, y) ? 1 : 0;
      ASSERT_EQ(in, marked[y / tile][x / tile] ? 1 : 0) << x << "," << y;
    }
}

TEST(ScreenTilesTest, MarkedTilesBecomeRectanglesThatDoNotOverlap) {
  // 100 x 70 pixels in tiles of 16: the last column and row are partial.
  ScreenTiles tiles(100, 70, 16);
  EXPECT_FALSE(tiles.marked());
  tiles.mark(-50, -50, -1, -1);  // off the screen
  tiles.mark(200, 10, 300, 20);
  EXPECT_FALSE(tiles.marked());
  tiles.mark(5, 5, 20, 20);    // tiles (0..1, 0..1)
  tiles.mark(40, 10, 99, 12);  // tiles (2..6, 0)
  tiles.mark(90, 60, 500, 500);  // tiles (5..6, 3..4), clipped at the edges
  EXPECT_TRUE(tiles.marked());
  std::vector<ViewportBox> boxes(16);
  boxes.resize(tiles.rectangles(boxes.data(), 16));
  std::vector<std::vector<char>> marked(5, std::vector<char>(7, 0));
  for (int ty = 0; ty <= 1; ++ty)
    for (int tx = 0; tx <= 1; ++tx) marked[ty][tx] = 1;
  for (int tx = 2; tx <= 6; ++tx) marked[0][tx] = 1;
  for (int ty = 3; ty <= 4; ++ty)
    for (int tx = 5; tx <= 6; ++tx) marked[ty][tx] = 1;
  expectExactCover(boxes, 100, 70, 16, marked);
}

TEST(ScreenTilesTest, TooManyRectanglesGiveTheOneAroundThemAll) {
  ScreenTiles tiles(64, 64, 8);
  for (int k = 0; k < 8; k += 2) tiles.mark(k * 8 + 1, k * 8 + 1, k * 8 + 2, k * 8 + 2);  // a diagonal of lone tiles
  ViewportBox boxes[3];
  ASSERT_EQ(tiles.rectangles(boxes, 3), 1);
  EXPECT_EQ(boxes[0].x, 0);
  EXPECT_EQ(boxes[0].y, 0);
  EXPECT_EQ(boxes[0].width, 56);
  EXPECT_EQ(boxes[0].height, 56);
}

TEST(ScreenTilesTest, KeepWithinBoxCutsDropsAndMerges) {
  struct Case {
    const char* what;
    std::vector<ViewportBox> boxes;
    std::vector<ViewportBox> kept;
  };
  const ViewportBox limit{10, 10, 20, 20};
  const Case cases[] = {
      {"cut to the limit", {{0, 0, 15, 15}}, {{10, 10, 5, 5}}},
      {"outside: dropped", {{40, 40, 5, 5}, {0, 0, 5, 50}}, {}},
      {"two apart: both kept", {{10, 10, 4, 4}, {26, 26, 4, 4}}, {{10, 10, 4, 4}, {26, 26, 4, 4}}},
      {"filling most: one", {{10, 10, 20, 10}, {10, 20, 18, 10}}, {{10, 10, 20, 20}}},
  };
  for (const Case& c : cases) {
    std::vector<ViewportBox> boxes = c.boxes;
    const int n = keepWithinBox(limit, boxes.data(), static_cast<int>(boxes.size()));
    ASSERT_EQ(n, static_cast<int>(c.kept.size())) << c.what;
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(boxes[k].x, c.kept[k].x) << c.what;
      EXPECT_EQ(boxes[k].y, c.kept[k].y) << c.what;
      EXPECT_EQ(boxes[k].width, c.kept[k].width) << c.what;
      EXPECT_EQ(boxes[k].height, c.kept[k].height) << c.what;
    }
  }
}

}  // namespace
