// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/picture_noise.h"

#include <cmath>

#include "demogen/demogen.h"

namespace demogen {

// Builds repeatable noise from two tables of 256 entries, a shuffled permutation and random
// values, both filled from one seeded generator. The order of the draws is part of the result, so
// changing it changes the pictures. lattice hashes a cell corner into the tables, value blends
// four corners and fbm sums several layers of value.
Noise::Noise(uint32_t seed) {
  Lcg lcg(seed);
  for (int i = 0; i < 256; ++i) {
    permutation_[i] = static_cast<uint8_t>(i);
    values_[i] = lcg.unit();
  }
  for (int i = 255; i > 0; --i) {
    const int j = lcg.below(i + 1);
    const uint8_t t = permutation_[i];
    permutation_[i] = permutation_[j];
    permutation_[j] = t;
  }
}

float Noise::lattice(int x, int y, int periodX, int periodY) const {
  x %= periodX;
  y %= periodY;
  // The remainder keeps the sign of x: with period 8, -1 stays -1 and becomes 7 here.
  if (x < 0) x += periodX;
  if (y < 0) y += periodY;
  return values_[permutation_[(permutation_[x & 255] + y) & 255]];
}

float Noise::value(float x, float y, int periodX, int periodY) const {
  // Floor, not truncation, keeps the fraction in 0..1 for negative input: -0.25 is cell -1,
  // fraction 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Quintic fade: no creases at the cell borders.
  tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
  ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
  const float a = lattice(ix, iy, periodX, periodY), b = lattice(ix + 1, iy, periodX, periodY);
  const float c = lattice(ix, iy + 1, periodX, periodY), d = lattice(ix + 1, iy + 1, periodX, periodY);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float Noise::fbm(float x, float y, int octaves, int periodX, int periodY) const {
  float sum = 0.0f, weight = 1.0f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += value(x, y, periodX, periodY) * weight;
    total += weight;
    weight *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    periodX *= 2;
    periodY *= 2;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75 in total; at least one is needed to avoid dividing
  // by zero.
  return sum / total;
}

}  // namespace demogen
