// SPDX-License-Identifier: GPL-2.0-or-later
// Size and alpha rules of the texture loader, kept apart from GL so that
// they can be checked on their own.
#include <algorithm>

#include "gfx/texture_cache.h"

namespace {

// Holds the arithmetic that decides texture sides and alpha bytes, with no state and no GL calls.
// The two alpha functions share the material's byte and differ in how they weigh colour; the two
// size functions tell whether a side may stay and what it becomes.
constexpr int kValidSides[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

// Truncates: 0.5 gives 127. Above 1 the byte wraps, so alpha must stay within 0..1.
unsigned char materialAlphaByte(float alpha) { return static_cast<unsigned char>(static_cast<int>(alpha * 255.0f)); }

}  // namespace

unsigned char pictureAlpha(int alphaCalc, float alpha, unsigned char r, unsigned char g, unsigned char b) {
  const unsigned char a = materialAlphaByte(alpha);
  switch (alphaCalc) {
    case TEX_SOLID:
      return a;
    case TEX_CLRBLEND1: {
      // Pixel 200, 100, 60 has grey 120; alpha 0.5 makes that 60.
      const int grey = std::min((r + g + b) / 3, 255);
      return static_cast<unsigned char>(static_cast<int>(alpha * static_cast<float>(grey)));
    }
    default:  // TEX_STENCIL and anything unknown
      return (r | g | b) != 0 ? a : 0;
  }
}

unsigned char pngAlpha(int alphaCalc, float alpha, unsigned char r, unsigned char g, unsigned char b) {
  const unsigned char a = materialAlphaByte(alpha);
  switch (alphaCalc) {
    case TEX_SOLID:
      return a;
    case TEX_CLRBLEND1: {
      const int level = std::min(r + g + b / 3, 255);
      return static_cast<unsigned char>(static_cast<int>(static_cast<float>(a) / 256.0f * static_cast<float>(level)));
    }
    default:
      return (r | g | b) != 0 ? a : 0;
  }
}

bool isValidTextureSide(int side, int maxSize) {
  if (side > maxSize) return false;
  for (int valid : kValidSides)
    if (side == valid) return true;
  return false;
}

// With a limit of 1024, 300 gives 512. smallest must be positive, since doubling 0 would never
// end.
int rescaledTextureSide(int side, int maxSize, int smallest) {
  if (side > maxSize) return maxSize;
  int power = smallest;
  while (power < side && power < maxSize) power *= 2;
  return std::min(power, maxSize);
}
