// SPDX-License-Identifier: GPL-2.0-or-later
// What a GL_NV_register_combiners set-up holds, as plain data: the general
// combiner stages with their inputs and outputs, the final combiner and the
// constants. The emulation of register combiners records the set-up calls
// here and turns the record into a fragment program; the tests evaluate the
// same record on known inputs. Enums are the NV extension's own.
#pragma once

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

constexpr int kMaxGeneralCombiners = 8;
constexpr int kCombinerTextureUnits = 4;  // TEXTURE0_ARB .. TEXTURE3_ARB as registers

// One variable's source: register, input mapping, component usage
// (GL_RGB, GL_ALPHA or, in the alpha portion, GL_BLUE).
struct CombinerInput {
  GLenum reg, mapping, component;
};

// One portion (RGB or alpha) of one general combiner stage.
struct CombinerPortion {
  CombinerInput in[4];  // variables A, B, C, D
  GLenum abOutput, cdOutput, sumOutput;  // registers written, GL_DISCARD_NV for none
  GLenum scale, bias;
  bool abDot, cdDot;  // RGB portion only: dot products instead of products
  bool mux;           // sum output is (spare0 alpha >= 1/2 ? CD : AB)
};

struct CombinerSetup {
  int generalCombiners;  // stages in use, 1..8
  CombinerPortion rgb[kMaxGeneralCombiners];
  CombinerPortion alpha[kMaxGeneralCombiners];
  CombinerInput final[7];  // variables A..G of the final combiner
  GLfloat constant0[4], constant1[4];
  bool colorSumClamp;  // spare0 + secondary colour clamped to [0, 1]
};

// The extension's initial state: one stage whose outputs are discarded, all
// inputs zero, the final combiner passing spare 0 on.
void resetCombinerSetup(CombinerSetup* setup);

// The set-up calls, with the NV functions' arguments; a call naming an
// unknown stage, portion or variable changes nothing and returns false.
bool recordCombinerParameteri(CombinerSetup* setup, GLenum pname, GLint value);
bool recordCombinerParameterfv(CombinerSetup* setup, GLenum pname, const GLfloat* values);
bool recordCombinerInput(CombinerSetup* setup, GLenum stage, GLenum portion, GLenum variable, GLenum reg,
                         GLenum mapping, GLenum component);
bool recordCombinerOutput(CombinerSetup* setup, GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput,
                          GLenum sumOutput, GLenum scale, GLenum bias, GLboolean abDot, GLboolean cdDot,
                          GLboolean mux);
bool recordFinalCombinerInput(CombinerSetup* setup, GLenum variable, GLenum reg, GLenum mapping, GLenum component);
