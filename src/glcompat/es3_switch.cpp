// SPDX-License-Identifier: GPL-2.0-or-later
// Switching the entry-point table between the desktop GL and the
// fixed-function GL over ES 3, and the context record the ES side works on.
#define VX_GLCOMPAT_INSIDE
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "glcompat/es3_calls.h"
#include "glcompat/es3_context.h"

namespace glcompat {
namespace {

// The one ES context of the process, like the GL context it stands beside;
// null on the desktop GL.
Es3Context* g_context = nullptr;

// The extensions the library provides over ES 3, under their desktop names.
constexpr const char* kExtensions =
    "GL_ARB_multitexture GL_EXT_texture_env_combine GL_ARB_texture_env_combine GL_EXT_secondary_color "
    "GL_EXT_compiled_vertex_array GL_ARB_framebuffer_object GL_ARB_vertex_buffer_object GL_ARB_pixel_buffer_object";

// What an entry point the library does not provide does: nothing, and a
// zero answer.
template <class F>
struct Unprovided;
// Matches a function pointer type and takes it apart into result and arguments, so `call` has
// exactly the type of the table entry it fills. The general template has no body, so an entry of
// another kind fails to compile.
template <class R, class... A>
struct Unprovided<R (*)(A...)> {
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

void activeTexture(GLenum unit) {
  Es3Context& c = *g_context;
  const int index = static_cast<int>(unit - GL_TEXTURE0);
  // Rejected before either side changes, so state.activeTexture stays a valid index for the many
  // places that use it unchecked.
  if (index < 0 || index >= kTextureUnits) return setError(c, GL_INVALID_ENUM);
  c.state.activeTexture = index;
  // The driver's active unit must match state.activeTexture. bindEsTexture trusts this when it
  // skips switching units, and when it switches back afterwards.
  c.gl.glActiveTexture(unit);
}
void clientActiveTexture(GLenum unit) {
  Es3Context& c = *g_context;
  const int index = static_cast<int>(unit - GL_TEXTURE0);
  if (index < 0 || index >= kTextureUnits) return setError(c, GL_INVALID_ENUM);
  // Recorded only: ES has no client-side texture unit, and this number just selects the
  // texCoordArrays entry.
  c.state.clientActiveTexture = index;
}
void multiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) { multiTexCoord(unit, s, t, 0.0f); }
void multiTexCoord3f(GLenum unit, GLfloat s, GLfloat t, GLfloat r) { multiTexCoord(unit, s, t, r); }
// Locking is a promise that the arrays won't change, which a GL may use for speed. Ignoring it
// leaves the drawing the same.
void lockArrays(GLint, GLsizei) {}
void unlockArrays() {}
void secondaryColor3f(GLfloat r, GLfloat g, GLfloat b) { secondaryColor(r, g, b); }

void* es3ProcAddress(const char* name) {
  struct Named {
    const char* name;
    void* function;
  };
  const Es3Functions& gl = g_context->gl;
  // Built on each call because the framebuffer entries are pointers loaded at run time into the
  // context. Those go straight to the driver, while the first seven are the library's own
  // functions.
  const Named functions[] = {
      {"glActiveTextureARB", reinterpret_cast<void*>(&activeTexture)},
      {"glClientActiveTextureARB", reinterpret_cast<void*>(&clientActiveTexture)},
      {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&multiTexCoord2f)},
      {"glMultiTexCoord3fARB", reinterpret_cast<void*>(&multiTexCoord3f)},
      {"glLockArraysEXT", reinterpret_cast<void*>(&lockArrays)},
      {"glUnlockArraysEXT", reinterpret_cast<void*>(&unlockArrays)},
      {"glSecondaryColor3fEXT", reinterpret_cast<void*>(&secondaryColor3f)},
      {"glGenFramebuffers", reinterpret_cast<void*>(gl.glGenFramebuffers)},
      {"glDeleteFramebuffers", reinterpret_cast<void*>(gl.glDeleteFramebuffers)},
      {"glBindFramebuffer", reinterpret_cast<void*>(gl.glBindFramebuffer)},
      {"glCheckFramebufferStatus", reinterpret_cast<void*>(gl.glCheckFramebufferStatus)},
      {"glFramebufferRenderbuffer", reinterpret_cast<void*>(gl.glFramebufferRenderbuffer)},
      {"glGenRenderbuffers", reinterpret_cast<void*>(gl.glGenRenderbuffers)},
      {"glDeleteRenderbuffers", reinterpret_cast<void*>(gl.glDeleteRenderbuffers)},
      {"glBindRenderbuffer", reinterpret_cast<void*>(gl.glBindRenderbuffer)},
      {"glRenderbufferStorage", reinterpret_cast<void*>(gl.glRenderbufferStorage)},
  };
  for (const Named& f : functions)
    if (std::strcmp(f.name, name) == 0) return f.function;
  return packBufferFunction(name);
}

template <class T>
bool grow(T** block, int* capacity, int needed) {
  if (needed <= *capacity) return true;
  // Doubling keeps the number of copies small as a batch grows one vertex at a time. The first
  // block has at least 256 elements; asking for 257 then gives 512.
  int size = *capacity > 0 ? *capacity : 256;
  while (size < needed) size *= 2;
  T* bigger = static_cast<T*>(TRACKED_MALLOC(static_cast<int>(sizeof(T)) * size));
  // The old block, its pointer and its capacity are still untouched here, so the caller keeps its
  // data after a failure.
  if (bigger == nullptr) return false;
  if (*block != nullptr) {
    std::memcpy(bigger, *block, sizeof(T) * *capacity);
    TRACKED_FREE(*block);
  }
  *block = bigger;
  *capacity = size;
  return true;
}

}  // namespace

Es3Context::Es3Context() {
  // An initialiser list would set only the first entry to kNone and zero the rest, so the loop
  // writes each one.
  for (TextureBase& base : textureBases) base = TextureBase::kNone;
}

Es3Context* es3Context() { return g_context; }

// Success may have moved the block, so pointers into c.vertices taken earlier must be fetched
// again. The same holds for the other two.
bool reserveVertices(Es3Context& c, int count) { return grow(&c.vertices, &c.vertexCapacity, count); }
bool reserveIndices(Es3Context& c, int count) { return grow(&c.indices, &c.indexCapacity, count); }
bool reserveScratch(Es3Context& c, int bytes) { return grow(&c.scratch, &c.scratchCapacity, bytes); }

void setError(Es3Context& c, GLenum error) {
  // The first error is kept until it is cleared, as in GL, so a later one can't hide the original
  // cause.
  if (c.error == GL_NO_ERROR) c.error = error;
}

void bindEsTexture(Es3Context& c, int unit, GLuint name) {
  // Works only while esBound is true to the driver. A texture bound on TEXTURE_2D by another route
  // must update it, or a needed bind is skipped here.
  if (c.esBound[unit] == name) return;
  if (unit != c.state.activeTexture) c.gl.glActiveTexture(GL_TEXTURE0 + unit);
  c.gl.glBindTexture(GL_TEXTURE_2D, name);
  if (unit != c.state.activeTexture) c.gl.glActiveTexture(GL_TEXTURE0 + c.state.activeTexture);
  c.esBound[unit] = name;
}

GLuint boundTexture(const Es3Context& c, GLenum target) {
  const TextureUnitState& unit = c.state.units[c.state.activeTexture];
  return target == GL_TEXTURE_1D ? unit.bound1D : unit.bound2D;
}

bool useEs3(void* (*lookUp)(const char* name), std::string* why) {
  // Already switched: a repeated call succeeds without using `lookUp` or building a second
  // context.
  if (g_context != nullptr) return true;
  Es3Context* c = TRACKED_NEW(Es3Context);
  if (c == nullptr) {
    *why = "out of memory";
    return false;
  }
  const char* missing = nullptr;
  if (!loadEs3Functions(lookUp, &c->gl, &missing)) {
    *why = std::string("the driver has no ") + missing;
    // Nothing global has changed yet, so after a failure the previous entry points stay in use.
    trackedDelete(c);
    return false;
  }
  std::snprintf(c->extensions, sizeof c->extensions, "%s", kExtensions);
  c->gl.glGenVertexArrays(1, &c->vertexArray);
  c->gl.glGenBuffers(1, &c->streamBuffer);
  c->gl.glGenBuffers(1, &c->indexBuffer);
  // Set before the table is installed, because the new entry points use the context without
  // testing it.
  g_context = c;
  EntryPoints table;
#define VX_UNPROVIDED(name) table.name = &Unprovided<decltype(&::name)>::call;
  // Gives each entry a call that does nothing, so none is left null. The fill calls below then
  // replace those the library provides, and so must come after.
  VX_GL_ENTRY_POINTS(VX_UNPROVIDED)
#undef VX_UNPROVIDED
  fillStateCalls(table);
  fillPixelCalls(table, c->gl);
  table.procAddress = es3ProcAddress;
  g_entryPoints = table;
  return true;
}

void useDesktop() {
  // The table goes back first, so no call through it can reach the context while it is taken down.
  // This also holds when ES was never in use.
  g_entryPoints = desktopEntryPoints();
  Es3Context* c = g_context;
  if (c == nullptr) return;
  g_context = nullptr;
  // The GL objects are deleted through the function pointers stored in the context, so this must
  // come before the context itself goes, and the ES context must still be current.
  c->programs.release(c->gl);
  releaseDepthRead(*c);
  releasePackBuffers(*c);
  if (c->depthPackProgram != 0) c->gl.glDeleteProgram(c->depthPackProgram);
  c->gl.glDeleteBuffers(1, &c->streamBuffer);
  c->gl.glDeleteBuffers(1, &c->indexBuffer);
  c->gl.glDeleteVertexArrays(1, &c->vertexArray);
  // Es3Context has no destructor to free these blocks, so they are released by hand before it.
  for (void* block : {static_cast<void*>(c->vertices), static_cast<void*>(c->indices), static_cast<void*>(c->scratch)})
    if (block != nullptr) TRACKED_FREE(block);
  trackedDelete(c);
}

bool onEs3() { return g_context != nullptr; }

int programsCompiled() { return g_context != nullptr ? g_context->programs.compiled() : 0; }

}  // namespace glcompat
