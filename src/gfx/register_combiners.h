// SPDX-License-Identifier: GPL-2.0-or-later
// Register combiners on every driver. The shadow passes describe their
// per-fragment arithmetic as GL_NV_register_combiners set-ups; these
// functions take the same calls with the same arguments. With the NV
// extension they go straight to the driver. Without it, on a driver with
// GL_ARB_fragment_program, they are recorded, and while combiners are on the
// record runs as an equivalent fragment program, compiled once per distinct
// set-up and kept until the driver shuts down.
// Main thread only, with the driver's context current.
#pragma once

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include "gfx/combiner_setup.h"

enum class CombinerBackend { kNone, kNative, kFragmentProgram };

// Set by driver creation once the entry points are fetched; kNone after
// shutdown. Choosing a backend starts from the extension's initial state.
void useCombinerBackend(CombinerBackend backend);
CombinerBackend combinerBackend();
// What the fragment-program backend has recorded (the tests evaluate it).
const CombinerSetup& recordedCombinerSetup();
// Deletes the compiled programs and forgets the backend (driver shutdown).
void releaseCombinerPrograms();

namespace combiners {

void glCombinerParameteriNV(GLenum pname, GLint value);
void glCombinerParameterfvNV(GLenum pname, const GLfloat* values);
void glCombinerInputNV(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                       GLenum componentUsage);
void glCombinerOutputNV(GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,
                        GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                        GLboolean muxSum);
void glFinalCombinerInputNV(GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage);
// glEnable / glDisable(GL_REGISTER_COMBINERS_NV). Enabling binds the
// program of the set-up as it is now, with the texture targets the units
// have enabled now; later set-up calls take effect at the next enable.
void enable();
void disable();

}  // namespace combiners
