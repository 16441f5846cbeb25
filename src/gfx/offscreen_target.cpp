// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/offscreen_target.h"

#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>

#include "core/alloc_tracker.h"
#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"

// Redirects drawing into a framebuffer object and hands finished frames back through two pixel
// buffers used in turn. Creation builds the GL objects and only then switches the driver's size
// and framebuffer; destruction undoes both. The read count decides which buffer is filled next and
// which holds the previous frame. A returned pointer is a live buffer mapping, so each reading
// call first ends the mappings of the call before it.
struct OffscreenTarget {
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depthStencil = 0;
  GLuint pixelBuffers[2] = {0, 0};
  int width = 0, height = 0;
  int previousWidth = 0, previousHeight = 0;  // the driver's size before, put back at the end
  int reads = 0;           // reads started; the newest is in pixelBuffers[(reads - 1) % 2]
  bool mapped[2] = {false, false};
};

namespace {

// Widened before multiplying: 32768 x 16384 x 4 is 2147483648, one more than a 32-bit int holds.
size_t frameBytes(const OffscreenTarget& t) { return static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4; }

// Ends the life of pointers handed out earlier. It must run before a new read, because GL refuses
// to write into a mapped buffer.
void unmapAll(OffscreenTarget* t) {
  for (int i = 0; i < 2; ++i) {
    if (!t->mapped[i]) continue;
    glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, t->pixelBuffers[i]);
    glext::glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
    t->mapped[i] = false;
  }
  // With a pack buffer still bound, later glReadPixels calls would take their pointer as an offset
  // into it.
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

// Mapping waits for the GL to finish copying into that buffer. A failed mapping gives null and
// leaves the flag false, so unmapAll won't unmap it.
const unsigned char* mapRead(OffscreenTarget* t, int buffer) {
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, t->pixelBuffers[buffer]);
  void* pixels = glext::glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  t->mapped[buffer] = pixels != nullptr;
  return static_cast<const unsigned char*>(pixels);
}

// Shared by destroyOffscreenTarget and the failure path of creation. It leaves the window's
// framebuffer bound.
void releaseGlObjects(OffscreenTarget* t) {
  unmapAll(t);
  if (t->pixelBuffers[0] != 0) glext::glDeleteBuffersARB(2, t->pixelBuffers);
  glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (t->framebuffer != 0) glext::glDeleteFramebuffers(1, &t->framebuffer);
  if (t->colour != 0) glext::glDeleteRenderbuffers(1, &t->colour);
  if (t->depthStencil != 0) glext::glDeleteRenderbuffers(1, &t->depthStencil);
}

}  // namespace

int largestOffscreenSize() {
  if (!glext::loadOffscreenEntryPoints()) return 0;
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  int largest = renderbuffer;
  // The smallest limit wins: renderbuffers up to 16384 with a viewport of 16384 x 8192 give 8192.
  for (GLint v : viewport)
    if (v < largest) largest = v;
  return largest;
}

OffscreenTarget* createOffscreenTarget(int width, int height, const char** why) {
  // This call also loads the entry points, so it has to come before the first glext call below.
  const int largest = largestOffscreenSize();
  if (largest == 0) {
    *why = "this GL has no framebuffer or pixel-buffer objects";
    return nullptr;
  }
  if (width < 1 || height < 1 || width > largest || height > largest) {
    *why = "the size is larger than this GL can draw";
    return nullptr;
  }
  auto* t = TRACKED_NEW(OffscreenTarget);
  t->width = width;
  t->height = height;
  glext::glGenRenderbuffers(1, &t->colour);
  glext::glBindRenderbuffer(GL_RENDERBUFFER, t->colour);
  glext::glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  // The window's buffers have a stencil and at least 16 depth bits; the
  // packed 24/8 format gives both everywhere framebuffer objects exist.
  glext::glGenRenderbuffers(1, &t->depthStencil);
  glext::glBindRenderbuffer(GL_RENDERBUFFER, t->depthStencil);
  glext::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glext::glGenFramebuffers(1, &t->framebuffer);
  glext::glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
  glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour);
  glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depthStencil);
  glext::glGenBuffersARB(2, t->pixelBuffers);
  for (GLuint buffer : t->pixelBuffers) {
    glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
    // A null source reserves the storage without filling it; glReadPixels writes there later.
    glext::glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLsizeiptrARB>(frameBytes(*t)), nullptr,
                           GL_STREAM_READ_ARB);
  }
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  const bool complete = glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // An allocation the GL refused shows as an error, not as a null.
  const bool allocated = glGetError() == GL_NO_ERROR;
  if (!complete || !allocated) {
    releaseGlObjects(t);
    trackedDelete(t);
    *why = complete ? "the GL has no memory for a picture of this size" : "the GL cannot draw into a picture of this size";
    return nullptr;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // The driver is untouched until here, so a failed creation has no size to put back. The old size
  // is saved before being overwritten.
  t->previousWidth = g_driver->width;
  t->previousHeight = g_driver->height;
  g_driver->offscreenFramebuffer = t->framebuffer;
  g_driver->width = g_driver->frameWidth = width;
  g_driver->height = g_driver->frameHeight = height;
  glViewport(0, 0, width, height);
  return t;
}

void destroyOffscreenTarget(OffscreenTarget* target) {
  if (target == nullptr) return;
  // This binds framebuffer 0 first; GL_BACK below names a window buffer and is invalid for a
  // framebuffer object.
  releaseGlObjects(target);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  g_driver->offscreenFramebuffer = 0;
  g_driver->width = g_driver->frameWidth = target->previousWidth;
  g_driver->height = g_driver->frameHeight = target->previousHeight;
  glViewport(0, 0, g_driver->width, g_driver->height);
  trackedDelete(target);
}

// Call 1 fills buffer 0 and returns null; call 2 fills buffer 1 and returns frame 1 from buffer 0;
// call 3 fills buffer 0 again and returns frame 2. Null also comes back when mapping fails.
const unsigned char* readOffscreenFrame(OffscreenTarget* t) {
  unmapAll(t);
  const int next = t->reads % 2;
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, t->pixelBuffers[next]);
  // Guarantees tightly packed rows: at an alignment of 8, a 3-pixel row of 12 bytes would be
  // padded to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // With a pack buffer bound, the null pointer means offset 0 in that buffer.
  glReadPixels(0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glext::glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
  ++t->reads;
  if (t->reads == 1) return nullptr;
  return mapRead(t, 1 - next);
}

const unsigned char* collectLastOffscreenFrame(OffscreenTarget* t) {
  unmapAll(t);
  if (t->reads == 0) return nullptr;
  // After three reads the newest is in buffer 0, since (3 - 1) % 2 is 0.
  const int last = (t->reads - 1) % 2;
  const unsigned char* pixels = mapRead(t, last);
  // Starts a new run: a second collect returns null, and so does the next readOffscreenFrame.
  t->reads = 0;
  return pixels;
}

bool setOffscreenDrawing(OffscreenTarget* target, OffscreenDrawing drawing) {
  if (target == nullptr) return false;
  glDrawBuffer(drawing == OffscreenDrawing::kDepthOnly ? GL_NONE : GL_COLOR_ATTACHMENT0);
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0;
  // Takes the leading number, so "2.1" gives 2 and no discard. A string that doesn't start with a
  // number counts as unsupported.
  const bool discards = version != nullptr && std::sscanf(version, "%d", &major) == 1 && major >= 3;
  if (discards && drawing == OffscreenDrawing::kNothing)
    glEnable(GL_RASTERIZER_DISCARD);
  else if (discards)
    glDisable(GL_RASTERIZER_DISCARD);
  // False only for kNothing without discard support; colour drawing is then still on.
  return discards || drawing != OffscreenDrawing::kNothing;
}
