// SPDX-License-Identifier: GPL-2.0-or-later
// The bands of the viewport where a picture stretched over it has colour,
// checked against a plain bilinear sampler that wraps as the GL does.
#include "gfx/picture_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Picture {
  int width, height;
  std::vector<unsigned char> rgba;
  Picture(int w, int h) : width(w), height(h), rgba(4 * w * h, 0) {
    for (int i = 0; i < w * h; ++i) rgba[4 * i + 3] = 255;  // black, opaque
  }
  void colour(int x, int y) { rgba[4 * (y * width + x) + 1] = 200; }
  bool coloured(int x, int y) const {
    x = ((x % width) + width) % width;
    y = ((y % height) + height) % height;
    const unsigned char* p = &rgba[4 * (y * width + x)];
    return (p[0] | p[1] | p[2]) != 0;
  }
};

// Whether window pixel (px, py) of a w x h viewport samples a coloured
// texel: the two texels around the sample point on each axis.
bool samplesColour(const Picture& p, int px, int py, int w, int h) {
  const int s = static_cast<int>(std::floor((px + 0.5) / w * p.width - 0.5));
  const int t = static_cast<int>(std::floor((h - py - 0.5) / h * p.height - 0.5));
  return p.coloured(s, t) || p.coloured(s + 1, t) || p.coloured(s, t + 1) || p.coloured(s + 1, t + 1);
}

struct Bands {
  std::vector<ViewportBox> boxes;
  bool covers(int x, int y) const {
    for (const ViewportBox& b : boxes)
      if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return true;
    return false;
  }
  long area() const {
    long sum = 0;
    for (const ViewportBox& b : boxes) sum += static_cast<long>(b.width) * b.height;
    return sum;
  }
};

Bands bandsOf(const Picture& p, int w, int h, int maxBoxes = 64) {
  Bands b;
  b.boxes.resize(maxBoxes);
  const int n = pictureColourBands(p.rgba.data(), p.width, p.height, w, h, b.boxes.data(), maxBoxes);
  b.boxes.resize(n);
  return b;
}

// Every pixel that samples colour is in a band, no two bands overlap, and
// each band lies inside the viewport.
void expectSound(const Picture& p, const Bands& b, int w, int h) {
  for (size_t i = 0; i < b.boxes.size(); ++i) {
    const ViewportBox& a = b.boxes[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.width > 0 && a.height > 0 && a.x + a.width <= w && a.y + a.height <= h);
    for (size_t j = i + 1; j < b.boxes.size(); ++j) {
      const ViewportBox& c = b.boxes[j];
      EXPECT_TRUE(a.x + a.width <= c.x || c.x + c.width <= a.x || a.y + a.height <= c.y || c.y + c.height <= a.y);
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (samplesColour(p, x, y, w, h)) {
        ASSERT_TRUE(b.covers(x, y)) << x << "," << y;
      }
}

// A ring of colour round a black middle on a black ground, as a logo has:
// the bands follow the ring's rows and leave the sides out.
TEST(PictureBandsTest, BandsHoldEveryColouredSampleAndLittleElse) {
  struct Case {
    int width, height;  // viewport
  };
  for (const Case& c : {Case{1024, 768}, Case{640, 480}, Case{300, 100}, Case{1280, 720}}) {
    Picture p(64, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) {
        const double r = std::hypot((x - 31.5) / 2.0, y - 15.5);
        if (r > 8 && r < 12) p.colour(x, y);
      }
    const Bands b = bandsOf(p, c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    expectSound(p, b, c.width, c.height);
    EXPECT_LT(b.area(), static_cast<long>(c.width) * c.height * 7 / 10);
    EXPECT_FALSE(b.covers(2, c.height / 2));  // the black sides
  }
}

TEST(PictureBandsTest, AllBlackHasNoBand) {
  EXPECT_TRUE(bandsOf(Picture(16, 16), 320, 240).boxes.empty());
}

// The picture repeats: colour on its right edge shows at the viewport's
// left edge too, and colour on its bottom row at the viewport's top, where
// the samples wrap round.
TEST(PictureBandsTest, ColourAtAnEdgeReachesTheOppositeEdge) {
  Picture p(16, 16);
  p.colour(15, 8);
  p.colour(8, 15);
  const Bands b = bandsOf(p, 256, 256);
  expectSound(p, b, 256, 256);
  EXPECT_TRUE(b.covers(0, 128));  // left edge, half way up
  EXPECT_TRUE(b.covers(128, 255));  // top edge, half way across
  EXPECT_FALSE(b.covers(128, 64));
}

// Room for fewer boxes than bands: the last one covers the rest.
TEST(PictureBandsTest, FewBoxesStillHoldEverySample) {
  Picture p(64, 32);
  for (int y = 0; y < 32; y += 4)
    for (int x = y; x < y + 8; ++x) p.colour(x, y);  // a staircase: a different band every few rows
  for (int maxBoxes : {1, 2, 5}) {
    const Bands b = bandsOf(p, 512, 512, maxBoxes);
    SCOPED_TRACE(maxBoxes);
    EXPECT_LE(static_cast<int>(b.boxes.size()), maxBoxes);
    expectSound(p, b, 512, 512);
  }
}

}  // namespace
