// SPDX-License-Identifier: GPL-2.0-or-later
// The GL_NV_register_combiners equations evaluated on the CPU, to check the
// fragment-program emulation against; and one fragment of the emulation,
// drawn on llvmpipe and read back, to check it with.
#pragma once

#include <array>

#include "gfx/combiner_setup.h"

using Rgba = std::array<float, 4>;

// What the combiners read: texture units 0 to 3, the primary and the
// secondary colour, each in [0, 1].
struct CombinerInputs {
  Rgba texture[kCombinerTextureUnits] = {};
  Rgba primary = {}, secondary = {};
};

// The fragment colour the combiners compute.
Rgba evaluateCombiners(const CombinerSetup& setup, const CombinerInputs& in);

// The fragment colour the emulated combiners give on this context for the
// same inputs: one-texel 2D textures on units 0 and 1 (unit 1 a 1D texture
// when `unit1Is1D`), the primary colour through glColor4f, read back as
// bytes. Draws with whatever set-up was recorded last.
Rgba emulatedCombinerOutput(const CombinerInputs& in, bool unit1Is1D = false);

// Rounded to the 8-bit steps textures and colours pass through.
Rgba toBytes(const Rgba& colour);
