// SPDX-License-Identifier: GPL-2.0-or-later
// A screen cut into square tiles, marked where something may be drawn, and
// the marked tiles turned into rectangles that do not overlap, so that
// drawing once in each scissored rectangle touches no pixel twice.
#pragma once

#include <vector>

#include "gfx/viewport_box.h"

class ScreenTiles {
 public:
  ScreenTiles(int width, int height, int tilePixels);

  // Marks every tile the window rectangle (x0, y0)-(x1, y1) touches; a
  // rectangle off the screen marks nothing.
  void mark(double x0, double y0, double x1, double y1);
  bool marked() const { return marked_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The marked tiles as rectangles: runs along each row, a run below one
  // with the same columns extending it. More than `maxBoxes` of them: the
  // one box around them all. Returns the count.
  int rectangles(ViewportBox* boxes, int maxBoxes) const;

 private:
  int tileOf(double pixel, int count) const;

  int width_, height_, tilePixels_, tilesX_, tilesY_;
  std::vector<char> tiles_;
  bool marked_ = false;
};

// The boxes cut to `limit`, empty ones dropped; when what is left fills
// three quarters of the box around it, that one box (each box costs one
// more draw, worth it only for the pixels it leaves out). Returns the count.
int keepWithinBox(const ViewportBox& limit, ViewportBox* boxes, int count);
