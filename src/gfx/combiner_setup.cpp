// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/combiner_setup.h"

namespace {

// Keeps a register combiner set-up by turning stage and variable enums into array indices and
// storing the arguments there. All state lives in the caller's CombinerSetup, and each record call
// overwrites just the fields it names, so the reset has to come first. Indices are checked before
// use, while registers, mappings and component usages are stored as given.
constexpr CombinerInput kZero = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB};

CombinerPortion discardedPortion(GLenum component) {
  // Value-initialisation leaves abDot, cdDot and mux false; nothing below sets them.
  CombinerPortion p{};
  for (CombinerInput& in : p.in) in = {GL_ZERO, GL_UNSIGNED_IDENTITY_NV, component};
  p.abOutput = p.cdOutput = p.sumOutput = GL_DISCARD_NV;
  p.scale = p.bias = GL_NONE;
  return p;
}

// Stage index of GL_COMBINER0_NV + i, or -1.
int stageIndex(GLenum stage) {
  // The signed cast makes an enum below GL_COMBINER0_NV come out negative instead of wrapping
  // round.
  const int i = static_cast<int>(stage) - GL_COMBINER0_NV;
  return (i >= 0 && i < kMaxGeneralCombiners) ? i : -1;
}

}  // namespace

void resetCombinerSetup(CombinerSetup* setup) {
  *setup = CombinerSetup{};
  setup->generalCombiners = 1;
  // Stages not yet in use are filled too, so raising generalCombiners later brings in defined
  // ones.
  for (int i = 0; i < kMaxGeneralCombiners; ++i) {
    setup->rgb[i] = discardedPortion(GL_RGB);
    setup->alpha[i] = discardedPortion(GL_ALPHA);
  }
  for (CombinerInput& in : setup->final) in = kZero;
  // Index 3 is D: with A, B and C zero, A*B + (1 - A)*C + D leaves D alone. Index 6 is G, the
  // alpha.
  setup->final[3] = {GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
  setup->final[6] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
  setup->colorSumClamp = true;
}

bool recordCombinerParameteri(CombinerSetup* setup, GLenum pname, GLint value) {
  if (pname == GL_NUM_GENERAL_COMBINERS_NV) {
    if (value < 1 || value > kMaxGeneralCombiners) return false;
    setup->generalCombiners = value;
    return true;
  }
  if (pname == GL_COLOR_SUM_CLAMP_NV) {
    setup->colorSumClamp = value != 0;
    return true;
  }
  return false;
}

bool recordCombinerParameterfv(CombinerSetup* setup, GLenum pname, const GLfloat* values) {
  GLfloat* target = pname == GL_CONSTANT_COLOR0_NV   ? setup->constant0
                    : pname == GL_CONSTANT_COLOR1_NV ? setup->constant1
                                                     : nullptr;
  if (target == nullptr) {
    // Integer parameters given as floats use the first value, truncated, and meet the same range
    // check: 2.9 records 2.
    if (pname == GL_NUM_GENERAL_COMBINERS_NV || pname == GL_COLOR_SUM_CLAMP_NV)
      return recordCombinerParameteri(setup, pname, static_cast<GLint>(values[0]));
    return false;
  }
  for (int i = 0; i < 4; ++i) target[i] = values[i];
  return true;
}

bool recordCombinerInput(CombinerSetup* setup, GLenum stage, GLenum portion, GLenum variable, GLenum reg,
                         GLenum mapping, GLenum component) {
  const int s = stageIndex(stage);
  const int v = static_cast<int>(variable) - GL_VARIABLE_A_NV;
  if (s < 0 || v < 0 || v > 3 || (portion != GL_RGB && portion != GL_ALPHA)) return false;
  CombinerPortion& p = portion == GL_RGB ? setup->rgb[s] : setup->alpha[s];
  p.in[v] = {reg, mapping, component};
  return true;
}

bool recordCombinerOutput(CombinerSetup* setup, GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput,
                          GLenum sumOutput, GLenum scale, GLenum bias, GLboolean abDot, GLboolean cdDot,
                          GLboolean mux) {
  const int s = stageIndex(stage);
  if (s < 0 || (portion != GL_RGB && portion != GL_ALPHA)) return false;
  CombinerPortion& p = portion == GL_RGB ? setup->rgb[s] : setup->alpha[s];
  p.abOutput = abOutput;
  p.cdOutput = cdOutput;
  p.sumOutput = sumOutput;
  p.scale = scale;
  p.bias = bias;
  // The alpha portion never keeps a dot product: GL_TRUE there is recorded as false.
  p.abDot = portion == GL_RGB && abDot == GL_TRUE;
  p.cdDot = portion == GL_RGB && cdDot == GL_TRUE;
  p.mux = mux == GL_TRUE;
  return true;
}

bool recordFinalCombinerInput(CombinerSetup* setup, GLenum variable, GLenum reg, GLenum mapping, GLenum component) {
  const int v = static_cast<int>(variable) - GL_VARIABLE_A_NV;
  // The final combiner also has E, F and G, so indices run to 6 rather than 3.
  if (v < 0 || v > 6) return false;
  setup->final[v] = {reg, mapping, component};
  return true;
}
