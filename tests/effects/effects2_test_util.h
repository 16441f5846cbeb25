// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the particle tests: particle blocks with plain values.
#pragma once

#include "effects/particles.h"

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
