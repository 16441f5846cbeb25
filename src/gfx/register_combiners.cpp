// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/register_combiners.h"

#include <cstring>
#include <string>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "gfx/combiner_program.h"
#include "gfx/gl_extensions.h"

namespace {

// A compiled set-up. The shadow passes use two, so a handful of slots keeps
// every program of a frame compiled; when they run out the oldest goes.
struct CompiledCombiners {
  char* text;  // tracked copy of the program text, the key
  // 0 when the driver rejected the text. The slot keeps its text all the same, so that set-up is
  // not compiled and logged again at every enable.
  GLuint program;
};
constexpr int kProgramSlots = 8;

// Decides where the set-up calls go: to the driver, into g_setup, or nowhere for kNone.
CombinerBackend g_backend = CombinerBackend::kNone;
CombinerSetup g_setup;
// Allocated by the first lookup and freed by releaseCombinerPrograms.
CompiledCombiners* g_programs = nullptr;  // tracked array of kProgramSlots
// The slot the next miss takes. A hit does not move it, so the program replaced is the one
// compiled longest ago, not the one unused longest.
int g_nextSlot = 0;

// What each texture register samples: the unit's enabled target, 2D first
// as fixed-function texturing does.
CombinerTextureTargets enabledTextureTargets() {
  CombinerTextureTargets targets{};
  // These values stand if the queries fail: unit 0 active and one unit in all.
  GLint active = GL_TEXTURE0_ARB, units = 1;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  for (int u = 0; u < kCombinerTextureUnits; ++u) {
    targets.unit[u] = GL_NONE;
    // Selecting a unit the driver lacks would raise a GL error, so such entries stay GL_NONE; with
    // 2 units that is index 2 and up.
    if (u >= units) continue;
    glext::glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + u));
    if (glIsEnabled(GL_TEXTURE_2D))
      targets.unit[u] = GL_TEXTURE_2D;
    else if (glIsEnabled(GL_TEXTURE_1D))
      targets.unit[u] = GL_TEXTURE_1D;
  }
  // glIsEnabled answers for the active unit, so the loop had to switch units; the caller's choice
  // is put back here.
  glext::glActiveTextureARB(static_cast<GLenum>(active));
  return targets;
}

// Gives 0 for a rejected text, with the program object deleted; on success the new program is left
// bound.
GLuint compile(const std::string& text) {
  GLuint program = 0;
  glext::glGenProgramsARB(1, &program);
  glext::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
  // Clears errors left by earlier calls, so that the check below speaks for this program string
  // alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glext::glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                            text.c_str());
  if (glGetError() != GL_NO_ERROR) {
    // A set-up the translation gets wrong is a program fault; the log
    // shows where, and the fragments fall back to fixed function.
    const char* why = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    writeLog("\n PROGRAM: -- register combiners: fragment program rejected: %s", why != nullptr ? why : "");
    glext::glDeleteProgramsARB(1, &program);
    return 0;
  }
  return program;
}

// Finds the program by comparing whole texts and compiles on a miss; 0 means there is none to use.
GLuint programFor(const std::string& text) {
  if (g_programs == nullptr) {
    g_programs = static_cast<CompiledCombiners*>(TRACKED_MALLOC(kProgramSlots * sizeof(CompiledCombiners)));
    if (g_programs == nullptr) return 0;
  }
  for (int i = 0; i < kProgramSlots; ++i)
    if (g_programs[i].text != nullptr && text == g_programs[i].text) return g_programs[i].program;
  CompiledCombiners& slot = g_programs[g_nextSlot];
  // Wraps from 7 back to 0, which makes the table a ring.
  g_nextSlot = (g_nextSlot + 1) % kProgramSlots;
  if (slot.text != nullptr) {
    // A rejected text left program 0 here, which the GL ignores when asked to delete it.
    glext::glDeleteProgramsARB(1, &slot.program);
    TRACKED_FREE(slot.text);
  }
  slot.text = trackedStrdup(text.c_str(), __LINE__, __FILE__);
  slot.program = compile(text);
  return slot.program;
}

bool emulated() { return g_backend == CombinerBackend::kFragmentProgram; }
bool native() { return g_backend == CombinerBackend::kNative; }

}  // namespace

// Clears the record but keeps the compiled programs, which only releaseCombinerPrograms drops.
void useCombinerBackend(CombinerBackend backend) {
  g_backend = backend;
  resetCombinerSetup(&g_setup);
}

CombinerBackend combinerBackend() { return g_backend; }

const CombinerSetup& recordedCombinerSetup() { return g_setup; }

void releaseCombinerPrograms() {
  if (g_programs != nullptr) {
    for (int i = 0; i < kProgramSlots; ++i) {
      if (g_programs[i].text == nullptr) continue;
      // The entry point can be null if it was never fetched; the tracked text is freed either way.
      if (glext::glDeleteProgramsARB != nullptr) glext::glDeleteProgramsARB(1, &g_programs[i].program);
      TRACKED_FREE(g_programs[i].text);
    }
    TRACKED_FREE(g_programs);
    g_programs = nullptr;
  }
  // Done even when nothing was compiled, so combiner calls do nothing until a backend is chosen
  // again.
  g_nextSlot = 0;
  g_backend = CombinerBackend::kNone;
}

namespace combiners {

// Under kNone neither test holds and the call is dropped; the other set-up calls work the same
// way.
void glCombinerParameteriNV(GLenum pname, GLint value) {
  if (native()) glext::glCombinerParameteriNV(pname, value);
  if (emulated()) recordCombinerParameteri(&g_setup, pname, value);
}

void glCombinerParameterfvNV(GLenum pname, const GLfloat* values) {
  if (native()) glext::glCombinerParameterfvNV(pname, values);
  if (emulated()) recordCombinerParameterfv(&g_setup, pname, values);
}

void glCombinerInputNV(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                       GLenum componentUsage) {
  if (native()) glext::glCombinerInputNV(stage, portion, variable, input, mapping, componentUsage);
  if (emulated()) recordCombinerInput(&g_setup, stage, portion, variable, input, mapping, componentUsage);
}

void glCombinerOutputNV(GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,
                        GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                        GLboolean muxSum) {
  if (native())
    glext::glCombinerOutputNV(stage, portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct,
                              cdDotProduct, muxSum);
  if (emulated())
    recordCombinerOutput(&g_setup, stage, portion, abOutput, cdOutput, sumOutput, scale, bias, abDotProduct,
                         cdDotProduct, muxSum);
}

void glFinalCombinerInputNV(GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage) {
  if (native()) glext::glFinalCombinerInputNV(variable, input, mapping, componentUsage);
  if (emulated()) recordFinalCombinerInput(&g_setup, variable, input, mapping, componentUsage);
}

void enable() {
  if (native()) glEnable(GL_REGISTER_COMBINERS_NV);
  if (!emulated()) return;
  // The text is built anew at each enable, since the record or the enabled texture targets may
  // have changed; an unchanged text finds its compiled program again.
  const GLuint program = programFor(combinerProgramText(g_setup, enabledTextureTargets()));
  // Without a program the mode stays as it was and nothing is bound.
  if (program == 0) return;
  glext::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
  // Local parameters belong to the bound program object, so they are loaded after the bind, and at
  // every enable because the recorded constants may differ from last time.
  glext::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 0, g_setup.constant0);
  glext::glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 1, g_setup.constant1);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
}

void disable() {
  if (native()) glDisable(GL_REGISTER_COMBINERS_NV);
  // Disabling a mode that is already off is no error, so this also pairs with an enable that got
  // no program.
  if (emulated()) glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

}  // namespace combiners
