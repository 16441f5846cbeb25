// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/screen_tiles.h"

#include <algorithm>
#include <cmath>

// Rectangles in window pixels become marks on a tile grid, which is then read back as disjoint
// boxes. Marks only accumulate, so the boxes cover everything marked since construction.
// keepWithinBox trims such a list in place, and its area sum counts on the boxes not overlapping.
ScreenTiles::ScreenTiles(int width, int height, int tilePixels)
    : width_(width),
      height_(height),
      tilePixels_(tilePixels),
      tilesX_((width + tilePixels - 1) / tilePixels),
      tilesY_((height + tilePixels - 1) / tilePixels),
      tiles_(static_cast<size_t>(tilesX_ * tilesY_), 0) {}

int ScreenTiles::tileOf(double pixel, int count) const {
  // Clamped while still a double, so a far-off coordinate cannot overflow the int; with 32-pixel
  // tiles, pixel 128 of a 128-wide screen gives 4, held to 3.
  return static_cast<int>(std::clamp(std::floor(pixel / tilePixels_), 0.0, static_cast<double>(count - 1)));
}

void ScreenTiles::mark(double x0, double y0, double x1, double y1) {
  // Needed before tileOf, whose clamping would pull an off-screen rectangle onto the edge tiles.
  if (tilesX_ <= 0 || tilesY_ <= 0 || x1 < 0 || y1 < 0 || x0 > width_ || y0 > height_) return;
  for (int ty = tileOf(y0, tilesY_); ty <= tileOf(y1, tilesY_); ++ty)
    for (int tx = tileOf(x0, tilesX_); tx <= tileOf(x1, tilesX_); ++tx) tiles_[ty * tilesX_ + tx] = 1;
  marked_ = true;
}

int ScreenTiles::rectangles(ViewportBox* boxes, int maxBoxes) const {
  struct Run {
    int x0, x1, y0, y1;  // tiles, half-open; y1 = -1 once continued below
  };
  std::vector<Run> done, open, next;
  for (int ty = 0; ty < tilesY_; ++ty) {
    next.clear();
    for (int tx = 0; tx < tilesX_;) {
      if (!tiles_[ty * tilesX_ + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tilesX_ && tiles_[ty * tilesX_ + end]) ++end;
      Run run{tx, end, ty, ty + 1};
      for (Run& above : open)
        if (above.x0 == tx && above.x1 == end) {
          run.y0 = above.y0;
          // Its rows now belong to the new run, so it must not reach done as well.
          above.y1 = -1;
        }
      next.push_back(run);
      tx = end;
    }
    for (const Run& r : open)
      if (r.y1 != -1) done.push_back(r);
    open.swap(next);
  }
  // Runs still open touch the last row, and no later row is left to close them.
  done.insert(done.end(), open.begin(), open.end());
  auto toBox = [&](const Run& r) {
    const int x = r.x0 * tilePixels_, y = r.y0 * tilePixels_;
    // The last tile may overhang: at width 100 with 32-pixel tiles, column 3 spans 96 to 100.
    return ViewportBox{x, y, std::min(r.x1 * tilePixels_, width_) - x, std::min(r.y1 * tilePixels_, height_) - y};
  };
  if (done.empty() || maxBoxes <= 0) return 0;
  if (static_cast<int>(done.size()) <= maxBoxes) {
    for (size_t k = 0; k < done.size(); ++k) boxes[k] = toBox(done[k]);
    return static_cast<int>(done.size());
  }
  Run all{tilesX_, 0, tilesY_, 0};
  for (const Run& r : done)
    all = {std::min(all.x0, r.x0), std::max(all.x1, r.x1), std::min(all.y0, r.y0), std::max(all.y1, r.y1)};
  boxes[0] = toBox(all);
  return 1;
}

int keepWithinBox(const ViewportBox& limit, ViewportBox* boxes, int count) {
  int kept = 0;
  long area = 0;
  int ax0 = limit.x + limit.width, ay0 = limit.y + limit.height, ax1 = limit.x, ay1 = limit.y;
  for (int k = 0; k < count; ++k) {
    const int x0 = std::max(boxes[k].x, limit.x), y0 = std::max(boxes[k].y, limit.y);
    const int x1 = std::min(boxes[k].x + boxes[k].width, limit.x + limit.width);
    const int y1 = std::min(boxes[k].y + boxes[k].height, limit.y + limit.height);
    if (x1 <= x0 || y1 <= y0) continue;
    // kept never passes k, so no unread box is overwritten.
    boxes[kept++] = {x0, y0, x1 - x0, y1 - y0};
    area += static_cast<long>(x1 - x0) * (y1 - y0);
    ax0 = std::min(ax0, x0);
    ay0 = std::min(ay0, y0);
    ax1 = std::max(ax1, x1);
    ay1 = std::max(ay1, y1);
  }
  // Two 30x10 boxes 10 pixels apart in a row: 4 * 600 >= 3 * 700, so they merge into one 70x10
  // box.
  if (kept > 1 && 4 * area >= 3 * static_cast<long>(ax1 - ax0) * (ay1 - ay0)) {
    boxes[0] = {ax0, ay0, ax1 - ax0, ay1 - ay0};
    return 1;
  }
  return kept;
}
