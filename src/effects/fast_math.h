// SPDX-License-Identifier: GPL-2.0-or-later
// Small numeric helpers shared by the procedural effects.
#pragma once

#include <bit>
#include <cstdint>

// 1/sqrt(x) by the classic bit trick and one Newton step: the effects
// normalise thousands of vectors a frame and accept its ~0.2 % error. The
// result for x <= 0 is meaningless (callers keep x positive or accept it).
// Inline: it sits in the effects' innermost loops.
inline float fastInvSqrt(float x) {
  const int32_t bits = std::bit_cast<int32_t>(x);
  // The shift is arithmetic (sign-propagating), as the integer form of the
  // trick has it.
  float y = std::bit_cast<float>(static_cast<int32_t>(0x5F3759DF - (bits >> 1)));
  y = y * (1.5f - 0.5f * x * y * y);
  return y;
}
