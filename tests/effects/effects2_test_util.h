// Shared pieces of the particle, tentacle and model tests: a copy of the
// random formula to predict the shared stream with, and particle blocks.
#pragma once

#include <cstdint>

#include "effects/particles.h"

// The stream's formula written out again, so that tests predict the values
// the effects draw without calling the code under test.
class ReferenceStream {
 public:
  int next() {
    seed_ = seed_ * 214013u + 2531011u;
    return static_cast<int>((seed_ >> 16) & 0x7FFFu);
  }
  // The particles' symmetric number, -0.9999 .. 1.0.
  float particleSymmetric() { return static_cast<float>(10000 - next() % 20000) * 0.0001f; }
  // The tentacles' symmetric number, -0.9998 .. 1.0.
  float tackleSymmetric() { return static_cast<float>(5000 - next() % 10000) * 0.0002f; }

 private:
  uint32_t seed_ = 1;
};

// A particle block with the given kind and otherwise plain values: white,
// lifetime 10, speed 1, size 0.5, gravity (0, 0, -1), force 1.
inline ParticleParams particleBlock(int systemType) {
  ParticleParams p{};
  p.color[0] = p.color[1] = p.color[2] = 1.0f;
  p.lifetime = 10.0f;
  p.speed = 1.0f;
  p.size = 0.5f;
  p.gravity[2] = -1.0f;
  p.force = 1.0f;
  p.systemType = systemType;
  return p;
}
