// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/platform_local.h"

#include <GL/gl.h>
#include <malloc.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

bool sameRequest(const PixelFormatRequest& a, const PixelFormatRequest& b) {
  return a.doubleBuffer == b.doubleBuffer && a.colorBits == b.colorBits && a.redBits == b.redBits &&
         a.greenBits == b.greenBits && a.blueBits == b.blueBits && a.alphaBits == b.alphaBits &&
         a.depthBits == b.depthBits && a.stencilBits == b.stencilBits && a.es3 == b.es3;
}

int glAttribute(SDL_GLattr attribute) {
  int value = 0;
  return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

}  // namespace

void applyGlAttributes(const PixelFormatRequest& request) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, request.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, request.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, request.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, request.colorBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
  if (request.es3) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    return;
  }
  // The renderer is fixed-function OpenGL: ask for a compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

bool choosePixelFormat(Window* window, const PixelFormatRequest& request) {
  if (sameRequest(window->createdWith, request)) return true;
  // An SDL window's GL buffers are fixed when it is made: make it again.
  SDL_Window* old = window->sdl;
  const PixelFormatRequest previous = window->createdWith;
  window->createdWith = request;
  if (!createSdlWindow(window)) {
    window->sdl = old;
    window->createdWith = previous;
    return false;
  }
  SDL_DestroyWindow(old);
  return true;
}

bool describePixelFormat(Window* window, PixelFormatDescription* out) {
  // The buffers obtained can only be read through a context: make a
  // short-lived one.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_GLContext probe = SDL_GL_CreateContext(window->sdl);
  if (probe == nullptr) return false;
  PixelFormatDescription d;
  d.version = 1;
  d.flags = kPfdDrawToWindow | kPfdSupportOpenGL | (glAttribute(SDL_GL_DOUBLEBUFFER) ? kPfdDoubleBuffer : 0);
  d.pixelType = 0;
  d.redBits = glAttribute(SDL_GL_RED_SIZE);
  d.greenBits = glAttribute(SDL_GL_GREEN_SIZE);
  d.blueBits = glAttribute(SDL_GL_BLUE_SIZE);
  d.alphaBits = glAttribute(SDL_GL_ALPHA_SIZE);
  d.colorBits = glAttribute(SDL_GL_BUFFER_SIZE);
  if (d.colorBits == 0) d.colorBits = d.redBits + d.greenBits + d.blueBits + d.alphaBits;
  d.accumBits = glAttribute(SDL_GL_ACCUM_RED_SIZE) + glAttribute(SDL_GL_ACCUM_GREEN_SIZE) +
                glAttribute(SDL_GL_ACCUM_BLUE_SIZE) + glAttribute(SDL_GL_ACCUM_ALPHA_SIZE);
  d.depthBits = glAttribute(SDL_GL_DEPTH_SIZE);
  d.stencilBits = glAttribute(SDL_GL_STENCIL_SIZE);
  SDL_GL_DeleteContext(probe);
  SDL_GL_MakeCurrent(previousWindow, previousContext);
  *out = d;
  return true;
}

// The scene's meshes are drawn from client arrays, which the GL copies into
// fresh buffers on every draw: a few megabytes a frame, more with shadows
// (three passes). Freed, that memory sits at the top of the heap, and with
// the C library's default threshold the heap is trimmed and grown again
// every frame, each page faulted in anew: on Mesa's software renderer a
// shadowed frame spent most of its time in those faults. Keeping up to
// kKeptHeap of freed heap for the next frame costs no more than the frame's
// own peak.
constexpr int kKeptHeap = 64 << 20;

GlContext* createGlContext(Window* window) {
  mallopt(M_TRIM_THRESHOLD, kKeptHeap);
  SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
  if (context == nullptr) return nullptr;
  SDL_GL_MakeCurrent(window->sdl, context);
  return static_cast<GlContext*>(context);
}

void makeCurrent(Window* window, GlContext* context) {
  SDL_GL_MakeCurrent(window != nullptr ? window->sdl : nullptr, static_cast<SDL_GLContext>(context));
}

void deleteGlContext(GlContext* context) {
  if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool es3ContextAvailable(Window* window, const PixelFormatRequest& request, std::string* why) {
  if (!choosePixelFormat(window, request)) {
    *why = SDL_GetError();
    return false;
  }
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SDL_GLContext probe = SDL_GL_CreateContext(window->sdl);
  if (probe == nullptr) {
    *why = SDL_GetError();
    return false;
  }
  using GetString = const GLubyte* (*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* version = getString != nullptr ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
  // "OpenGL ES 3.0 ..." and later; a driver may hand out an older ES.
  const bool es3 = version != nullptr && std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '3' &&
                   version[10] <= '9';
  if (!es3) *why = std::string("the driver gives \"") + (version != nullptr ? version : "") + "\"";
  SDL_GL_DeleteContext(probe);
  SDL_GL_MakeCurrent(previousWindow, previousContext);
  return es3;
}

bool swapWindowBuffers(Window* window) {
  // SDL's offscreen swap does not wait for the GL. On Mesa's software
  // renderer the frames handed over pile up unfinished and the process grows
  // frame after frame; waiting for each frame keeps a headless run flat, and
  // the frame a shot read is the finished one.
  if (window->offscreen) glFinish();
  SDL_GL_SwapWindow(window->sdl);
  return true;
}

}  // namespace platform
