// SPDX-License-Identifier: GPL-2.0-or-later
// The pixel-pack buffers the offscreen read-back uses, over ES 3 kept in
// memory: glReadPixels into a bound buffer writes there, and mapping it
// hands out that memory. The program uses buffer objects for nothing else.
#define VX_GLCOMPAT_INSIDE
#include <cstring>

#include "core/alloc_tracker.h"
#include "glcompat/es3_state.h"

namespace glcompat {
namespace {

// Emulates pixel-pack buffer objects with a fixed set of slots in the context. A name is handed
// out first, then bound, then given memory by bufferData; after that packBufferTarget turns a
// read's offset into an address and mapBuffer returns the same memory. Name 0 marks a free slot,
// so find never matches it and reports null for "nothing bound". Each slot owns its tracked block,
// which is freed on reallocation, deletion or release.
Es3Context::PackBuffer* find(Es3Context& c, GLuint name) {
  for (Es3Context::PackBuffer& b : c.packBuffers)
    if (name != 0 && b.name == name) return &b;
  return nullptr;
}

void genBuffers(GLsizei n, GLuint* names) {
  Es3Context& c = *es3Context();
  for (int i = 0; i < n; ++i) {
    names[i] = 0;
    for (Es3Context::PackBuffer& b : c.packBuffers)
      if (b.name == 0) {
        // Names come from a running counter, not from the slot index, so a reused slot gets a new
        // name.
        b.name = names[i] = c.nextPackBufferName++;
        break;
      }
    if (names[i] == 0) setError(c, GL_OUT_OF_MEMORY);
  }
}

void deleteBuffers(GLsizei n, const GLuint* names) {
  Es3Context& c = *es3Context();
  for (int i = 0; i < n; ++i)
    if (Es3Context::PackBuffer* b = find(c, names[i])) {
      if (b->data != nullptr) TRACKED_FREE(b->data);
      *b = Es3Context::PackBuffer{};
      // Deleting the bound buffer unbinds it, as GL does; later reads then go to client memory
      // again.
      if (c.boundPackBuffer == names[i]) c.boundPackBuffer = 0;
    }
}

void bindBuffer(GLenum target, GLuint name) {
  Es3Context& c = *es3Context();
  if (target == GL_PIXEL_PACK_BUFFER) c.boundPackBuffer = name;
}

void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
  Es3Context& c = *es3Context();
  Es3Context::PackBuffer* b = target == GL_PIXEL_PACK_BUFFER ? find(c, c.boundPackBuffer) : nullptr;
  if (b == nullptr) return setError(c, GL_INVALID_OPERATION);
  if (b->data != nullptr) TRACKED_FREE(b->data);
  b->data = size > 0 ? static_cast<unsigned char*>(TRACKED_MALLOC(static_cast<int>(size))) : nullptr;
  // The size is nonzero only with a block behind it, so the range check in packBufferTarget can
  // rely on it.
  b->size = b->data != nullptr ? static_cast<long>(size) : 0;
  if (b->data != nullptr && data != nullptr) std::memcpy(b->data, data, static_cast<size_t>(size));
}

void* mapBuffer(GLenum target, GLenum) {
  Es3Context& c = *es3Context();
  Es3Context::PackBuffer* b = target == GL_PIXEL_PACK_BUFFER ? find(c, c.boundPackBuffer) : nullptr;
  // The pointer is the block itself, valid until the next bufferData or delete.
  return b != nullptr ? b->data : nullptr;
}

GLboolean unmapBuffer(GLenum) { return GL_TRUE; }

}  // namespace

unsigned char* packBufferTarget(Es3Context& c, const void* offset, long bytes) {
  Es3Context::PackBuffer* b = find(c, c.boundPackBuffer);
  if (b == nullptr) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(offset);
  // A 640x480 RGBA read needs 1228800 bytes: in a buffer of that size offset 0 fits and offset 4
  // is refused.
  if (b->data == nullptr || static_cast<long>(at) + bytes > b->size) {
    setError(c, GL_INVALID_OPERATION);
    return nullptr;
  }
  return b->data + at;
}

void releasePackBuffers(Es3Context& c) {
  for (Es3Context::PackBuffer& b : c.packBuffers) {
    if (b.data != nullptr) TRACKED_FREE(b.data);
    b = Es3Context::PackBuffer{};
  }
}

void* packBufferFunction(const char* name) {
  struct Named {
    const char* name;
    void* function;
  };
  const Named functions[] = {
      {"glGenBuffersARB", reinterpret_cast<void*>(&genBuffers)},
      {"glDeleteBuffersARB", reinterpret_cast<void*>(&deleteBuffers)},
      {"glBindBufferARB", reinterpret_cast<void*>(&bindBuffer)},
      {"glBufferDataARB", reinterpret_cast<void*>(&bufferData)},
      {"glMapBufferARB", reinterpret_cast<void*>(&mapBuffer)},
      {"glUnmapBufferARB", reinterpret_cast<void*>(&unmapBuffer)},
  };
  for (const Named& f : functions)
    if (std::strcmp(f.name, name) == 0) return f.function;
  return nullptr;
}

}  // namespace glcompat
