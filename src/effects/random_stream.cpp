// SPDX-License-Identifier: GPL-2.0-or-later
#include "effects/random_stream.h"

#include <cstdint>

namespace {

uint32_t g_seed = 1;

}  // namespace

int randomValue() {
  // Unsigned arithmetic gives the 32-bit wrap without overflow.
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7FFFu);
}

void resetRandomStream() { g_seed = 1; }
