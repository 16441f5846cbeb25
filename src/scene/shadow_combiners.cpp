#include "scene/shadow_combiners.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gfx/gl_extensions.h"

using namespace glext;

namespace {

// A constant 1: zero read through the unsigned-invert mapping.
void one(GLenum stage, GLenum portion, GLenum variable) {
  glCombinerInputNV(stage, portion, variable, GL_ZERO, GL_UNSIGNED_INVERT_NV, portion == GL_RGB ? GL_RGB : GL_ALPHA);
}

void input(GLenum stage, GLenum portion, GLenum variable, GLenum reg, GLenum component) {
  glCombinerInputNV(stage, portion, variable, reg, GL_UNSIGNED_IDENTITY_NV, component);
}

void discardRgb(GLenum stage) {
  glCombinerOutputNV(stage, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_DISCARD_NV, GL_NONE, GL_NONE, GL_FALSE, GL_FALSE,
                     GL_FALSE);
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
  glCombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                     GL_FALSE, GL_FALSE, GL_FALSE);
  finalPrimaryWithSpareAlpha();
  glEnable(GL_REGISTER_COMBINERS_NV);
}

void programCombinersLowBytes() {
  glCombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, 2);
  // Stage 0 colour: the two low bytes summed; alpha: high bytes summed - 0.5.
  one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV);
  input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_RGB);
  one(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV);
  input(GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE1_ARB, GL_RGB);
  glCombinerOutputNV(GL_COMBINER0_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                     GL_FALSE, GL_FALSE, GL_FALSE);
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_TEXTURE1_ARB, GL_ALPHA);
  one(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV);
  input(GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_ALPHA);
  glCombinerOutputNV(GL_COMBINER0_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE,
                     GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, GL_FALSE, GL_FALSE, GL_FALSE);
  // Stage 1 alpha: the low-byte sum where the high bytes were below one half.
  discardRgb(GL_COMBINER1_NV);
  one(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_A_NV);
  input(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_SPARE0_NV, GL_BLUE);
  glCombinerInputNV(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
  glCombinerInputNV(GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_D_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA);
  glCombinerOutputNV(GL_COMBINER1_NV, GL_ALPHA, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV, GL_NONE, GL_NONE,
                     GL_FALSE, GL_FALSE, GL_TRUE);
  finalPrimaryWithSpareAlpha();
  glEnable(GL_REGISTER_COMBINERS_NV);
}
