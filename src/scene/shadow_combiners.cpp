// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/shadow_combiners.h"

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include "gfx/register_combiners.h"

using namespace combiners;

namespace {

// A constant 1: zero read through the unsigned-invert mapping.
void one(GLenum stage, GLenum portion, GLenum variable) {
  glCombinerInputNV(stage, portion, variable, GL_ZERO, GL_UNSIGNED_INVERT_NV, portion == GL_RGB ? GL_RGB : GL_ALPHA);
}

void input(GLenum stage, GLenum portion, GLenum variable, GLenum reg, GLenum component,
           GLenum mapping = GL_UNSIGNED_IDENTITY_NV) {
  glCombinerInputNV(stage, portion, variable, reg, mapping, component);
}

void discardRgb(GLenum stage) {
  glCombinerOutputNV(stage, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
                     GL_FALSE);
}

// spare 0 = A*B + C*D - 1/2 in the portion.
void sumLessHalfToSpare0(GLenum stage, GLenum portion) {
  glCombinerOutputNV(stage, portion, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE,
                     GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, GL_FALSE, GL_FALSE, GL_FALSE);
}

// Final colour = primary colour, final alpha = spare 0 alpha.
void finalPrimaryWithSpareAlpha() {
  glFinalCombinerInputNV(GL_VARIABLE_A_NV, GL_ZERO, GL_UNSIGNED_INVERT_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_B_NV, GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB);
  glFinalCombinerInputNV(GL_VARIABLE_G_NV, GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
}

}  // namespace

void programCombinersAlphaSum() {
  glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 1);
  discardRgb(GL_COMBINER0_NV);
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_ALPHA);
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_ALPHA);
  sumLessHalfToSpare0(GL_COMBINER0_NV, GL_ALPHA);
  finalPrimaryWithSpareAlpha();
  enable();
}

void programCombinersLowBytes() {
  glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
  // Stage 0 colour: 1/2 + stored low byte - fragment low byte.
  one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV);
  input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_RGB);
  one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV);
  input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_RGB);
  sumLessHalfToSpare0(GL_COMBINER0_NV, GL_RGB);
  // Stage 0 alpha: 1/2 + fragment high byte - stored high byte, at least
  // one half where the high bytes leave the low bytes to decide.
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_ALPHA, GL_UNSIGNED_INVERT_NV);
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_ALPHA, GL_UNSIGNED_INVERT_NV);
  sumLessHalfToSpare0(GL_COMBINER0_NV, GL_ALPHA);
  // Stage 1 alpha, the mux on that: the low-byte result (spare 0 blue)
  // where it is at least one half, else 1.
  discardRgb(GL_COMBINER1_NV);
  one(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_A_NV);
  one(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV);
  one(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_C_NV);
  input(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_SPARE0_NV, GL_BLUE);
  glCombinerOutputNV(GL_COMBINER1_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                     GL_FALSE, GL_FALSE, GL_TRUE);
  finalPrimaryWithSpareAlpha();
  enable();
}

void disableShadowCombiners() { disable(); }
