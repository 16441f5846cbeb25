// SPDX-License-Identifier: GPL-2.0-or-later
// Shared by the encoder files only.
#pragma once

#include <cstdint>

namespace demogen {

// A 0..1 channel as a byte, rounded, clamped.
uint8_t toByte(float v);

}  // namespace demogen
