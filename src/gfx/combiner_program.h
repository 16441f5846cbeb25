// SPDX-License-Identifier: GPL-2.0-or-later
// Register combiners as an ARB fragment program: the text of a program that
// computes, for every fragment, what the recorded combiner set-up computes.
#pragma once

#include <string>

#include "gfx/combiner_setup.h"

// Which texture target each texture register samples: GL_TEXTURE_1D,
// GL_TEXTURE_2D, or GL_NONE for a unit with texturing off (reads zero).
struct CombinerTextureTargets {
  GLenum unit[kCombinerTextureUnits];
};

// The program text ("!!ARBfp1.0" ... "END"). The two constant colours are
// read from program.local[0] and program.local[1], so that changing them
// needs no new program.
std::string combinerProgramText(const CombinerSetup& setup, const CombinerTextureTargets& targets);
