// SPDX-License-Identifier: GPL-2.0-or-later
// Es3Context: what the fixed-function entry points over ES 3 share, and
// the helpers they call one another through. Only glcompat's own sources
// include this.
#pragma once

#include "glcompat/es3_functions.h"
#include "glcompat/fixed_state.h"
#include "glcompat/program_cache.h"
#include "glcompat/program_key.h"

namespace glcompat {

// One vertex of immediate-mode geometry, as the generated programs read it.
struct ImmediateVertex {
  float position[4];
  float normal[3];
  float color[4];
  float secondary[4];
  float texCoord[kTextureUnits][4];
};

constexpr int kMaxTextureNames = 4096;

struct Es3Context {
  Es3Context();
  Es3Functions gl;
  FixedState state;
  ProgramCache programs;
  GLenum error = GL_NO_ERROR;  // the library's own pending error, reported before the driver's

  bool inBegin = false;
  GLenum primitive = 0;
  ImmediateVertex* vertices = nullptr;  // tracked
  int vertexCount = 0, vertexCapacity = 0;
  unsigned* indices = nullptr;  // tracked scratch for primitive conversion
  int indexCapacity = 0;
  unsigned char* scratch = nullptr;  // tracked scratch for pixel and array copies
  int scratchCapacity = 0;

  GLuint vertexArray = 0, streamBuffer = 0, indexBuffer = 0;
  TextureBase textureBases[kMaxTextureNames];  // kNone until a picture is given
  unsigned char texture1D[kMaxTextureNames] = {};  // 1: made by glTexImage1D
  GLuint esBound[kTextureUnits] = {};  // what the ES context has bound to TEXTURE_2D per unit
  unsigned short textureSizes[kMaxTextureNames][2] = {};  // level 0's width and height
  // Pixel-store settings the library applies itself (ES keeps its defaults).
  int unpackAlignment = 4, unpackRowLength = 0, unpackSkipPixels = 0, unpackSkipRows = 0;
  int packAlignment = 4, packRowLength = 0, packSkipPixels = 0, packSkipRows = 0;
  char extensions[512] = {};

  // Reading depth back (es3_depth_read.cpp): the depth copied into a
  // texture, and a colour target the depth is packed into.
  GLuint depthCopyTexture = 0, depthCopyFramebuffer = 0, packedTexture = 0, packedFramebuffer = 0;
  GLuint depthPackProgram = 0;
  GLint depthPackOffset = -1;
  int depthCopyWidth = 0, depthCopyHeight = 0;

  // Pixel-pack buffers, kept in memory (es3_pack_buffers.cpp): WebGL 2
  // maps no buffer, so a read into one is a read into this memory.
  struct PackBuffer {
    GLuint name = 0;
    unsigned char* data = nullptr;  // tracked
    long size = 0;
  };
  static constexpr int kPackBuffers = 8;
  PackBuffer packBuffers[kPackBuffers];
  GLuint boundPackBuffer = 0, nextPackBufferName = 1;
};

// The context the entry points work on; null on the desktop GL.
Es3Context* es3Context();

// Grow helpers over the allocation tracker; false when out of memory.
bool reserveVertices(Es3Context& c, int count);
bool reserveIndices(Es3Context& c, int count);
bool reserveScratch(Es3Context& c, int bytes);

void setError(Es3Context& c, GLenum error);
// Binds `name` to the active unit's ES TEXTURE_2D if it is not already.
void bindEsTexture(Es3Context& c, int unit, GLuint name);
// The texture name the active unit's `target` (GL_TEXTURE_1D/2D) calls refer to.
GLuint boundTexture(const Es3Context& c, GLenum target);

// The drawing entry points' common end: the program of the state, its
// uniforms, the textures of the enabled units.
bool prepareDraw(Es3Context& c);
// Draws `count` vertices of `mode` (any GL 1.x primitive) from the
// immediate-mode vertex array.
void drawImmediate(Es3Context& c, GLenum mode, const ImmediateVertex* vertices, int count);
// glReadPixels of GL_DEPTH_COMPONENT, which ES cannot read: the depth is
// copied into a texture and packed into colour by a pass of its own.
void readDepth(Es3Context& c, int x, int y, int width, int height, GLenum type, void* out, int rowPixels,
               int skipPixels, int skipRows, int alignment);
void releaseDepthRead(Es3Context& c);
// Where a read into the bound pixel-pack buffer at `offset` lands; null
// when none is bound.
unsigned char* packBufferTarget(Es3Context& c, const void* offset, long bytes);
void releasePackBuffers(Es3Context& c);
// The buffer-object extension calls (names, binding, storage, mapping).
void* packBufferFunction(const char* name);
// Draws from the client arrays: `count` indices of `indexType` at
// `indices`, or (indices null) `count` vertices from `first`.
void drawClientArrays(Es3Context& c, GLenum mode, int count, GLenum indexType, const void* indices, int first);

}  // namespace glcompat
