#include "efx/fast_math.h"

#include <bit>
#include <cstdint>

float fastInvSqrt(float x) {
  const int32_t bits = std::bit_cast<int32_t>(x);
  // The shift is arithmetic (sign-propagating), as the integer form of the
  // trick has it.
  float y = std::bit_cast<float>(static_cast<int32_t>(0x5F3759DF - (bits >> 1)));
  y = y * (1.5f - 0.5f * x * y * y);
  return y;
}
