// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/picture_bands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBandRows = 16;
// A bilinear sample at texel coordinate s reads texels floor(s) and
// floor(s) + 1; one more on each side covers the GL's rounding of s.
constexpr int kBefore = 1, kAfter = 2;

int wrap(int i, int n) { return ((i % n) + n) % n; }

// The first texel a pixel centre samples along one axis: `centre` pixels
// from the picture's edge of a `pixels`-long viewport.
int firstTexel(double centre, int pixels, int texels) {
  return static_cast<int>(std::floor(centre / pixels * texels - 0.5));
}

}  // namespace

int pictureColourBands(const unsigned char* rgba, int textureWidth, int textureHeight, int viewportWidth,
                       int viewportHeight, ViewportBox* boxes, int maxBoxes) {
  if (textureWidth <= 0 || textureHeight <= 0 || viewportWidth <= 0 || viewportHeight <= 0 || maxBoxes <= 0)
    return 0;
  std::vector<char> rowColour(static_cast<size_t>(textureWidth * textureHeight));
  for (int i = 0; i < textureWidth * textureHeight; ++i)
    rowColour[i] = (rgba[4 * i] | rgba[4 * i + 1] | rgba[4 * i + 2]) != 0;

  const int bands = (viewportHeight + kBandRows - 1) / kBandRows;
  // Band b: x range of coloured pixels, or first > last when none.
  std::vector<int> first(bands), last(bands);
  std::vector<char> columns(textureWidth);
  for (int b = 0; b < bands; ++b) {
    std::fill(columns.begin(), columns.end(), 0);
    const int top = b * kBandRows, bottom = std::min(viewportHeight, top + kBandRows);  // window rows
    for (int py = top; py < bottom; ++py) {
      // Window row py is (viewportHeight - py - 0.5) pixels from the top.
      const int t = firstTexel(viewportHeight - py - 0.5, viewportHeight, textureHeight);
      for (int k = -kBefore; k <= kAfter; ++k) {
        const char* row = &rowColour[static_cast<size_t>(wrap(t + k, textureHeight)) * textureWidth];
        for (int c = 0; c < textureWidth; ++c) columns[c] |= row[c];
      }
    }
    first[b] = viewportWidth;
    last[b] = -1;
    for (int px = 0; px < viewportWidth; ++px) {
      const int s = firstTexel(px + 0.5, viewportWidth, textureWidth);
      bool coloured = false;
      for (int k = -kBefore; k <= kAfter && !coloured; ++k) coloured = columns[wrap(s + k, textureWidth)] != 0;
      if (!coloured) continue;
      first[b] = std::min(first[b], px);
      last[b] = px;
    }
  }

  // Bands with the same columns in a row make one box.
  int count = 0;
  for (int b = 0; b < bands;) {
    if (first[b] > last[b]) {
      ++b;
      continue;
    }
    int end = b + 1;
    while (end < bands && first[end] == first[b] && last[end] == last[b]) ++end;
    if (count == maxBoxes) {  // no room: the last box grows over the rest of the viewport
      ViewportBox& box = boxes[maxBoxes - 1];
      box = {0, box.y, viewportWidth, viewportHeight - box.y};
      return count;
    }
    boxes[count++] = {first[b], b * kBandRows, last[b] + 1 - first[b],
                      std::min(viewportHeight, end * kBandRows) - b * kBandRows};
    b = end;
  }
  return count;
}
