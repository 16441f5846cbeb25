// SPDX-License-Identifier: GPL-2.0-or-later
// Comparing pictures drawn two ways (the desktop GL and OpenGL ES 3):
// the mean absolute difference over every colour channel, and the worst
// 8x8 block's mean, in levels of 255.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  Picture() = default;
  Picture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows in the order they were read
};

struct PictureDifference {
  double meanAbsolute = 0.0;
  double worstBlock = 0.0;  // the largest mean over one 8x8 block
  int worstX = 0, worstY = 0;  // that block's corner
};

// Pictures of different sizes differ by 255 everywhere.
PictureDifference compare(const Picture& a, const Picture& b);
// An 8-bit RGB or RGBA PNG as RGB, rows top first; empty when unreadable.
Picture readPngPicture(const std::string& path);
// Writes a picture read bottom row first into the test-output folder as
// NAME, for a person to look at.
void writePictureForPeople(const std::string& name, const Picture& bottomUp);
