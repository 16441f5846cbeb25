// SPDX-License-Identifier: GPL-2.0-or-later
// Smooth value noise for the generated pictures: lattice values from a
// seeded Lcg, so every picture comes out the same on every run. Noise can
// wrap with a period (in lattice cells) so that a texture tiles.
#pragma once

#include <cstdint>

namespace demogen {

class Noise {
 public:
  explicit Noise(uint32_t seed);
  // Noise in 0..1 at (x, y) in lattice cells, repeating every `period` cells
  // on both axes (period >= 1).
  float value(float x, float y, int period = 256) const { return value(x, y, period, period); }
  // The same with a period of its own for each axis.
  float value(float x, float y, int periodX, int periodY) const;
  // Fractal sum of `octaves` layers, each of double frequency and half
  // weight, normalised to 0..1. The period doubles with each octave so that
  // the sum tiles like the first layer.
  float fbm(float x, float y, int octaves, int period = 256) const { return fbm(x, y, octaves, period, period); }
  float fbm(float x, float y, int octaves, int periodX, int periodY) const;

 private:
  float lattice(int x, int y, int periodX, int periodY) const;
  uint8_t permutation_[256];
  float values_[256];
};

}  // namespace demogen
