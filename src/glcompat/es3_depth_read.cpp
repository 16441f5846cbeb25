// SPDX-License-Identifier: GPL-2.0-or-later
// Depth read-back on ES 3, which has no glReadPixels of depth: the region
// is blitted from the read framebuffer's depth into a depth texture of the
// same format, a full-target pass packs each depth's 24 bits into a
// colour's red, green and blue, and those are read and converted to the
// type asked for as the desktop GL converts them.
#define VX_GLCOMPAT_INSIDE
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/log.h"
#include "glcompat/es3_state.h"

namespace glcompat {
namespace {

// Copies a rectangle of depth into client memory through two offscreen targets and a small packing
// program, which Es3Context keeps between calls. readDepth notes the GL state it is about to
// change, has makeTargets and makeProgram supply what does not exist yet, then blits, draws, reads
// and converts, and puts the noted state back. A larger region replaces the targets by way of
// releaseDepthRead, while the program stays.
const char* const kPackVertex =
    "#version 300 es\n"
    "void main() {\n"
    "  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
    "  gl_Position = vec4(corner * 4.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
// Texel (x, y) of the copy is gl_FragCoord's pixel less the target offset.
const char* const kPackFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform highp sampler2D uDepth;\n"
    "uniform vec2 uOffset;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  float d = texelFetch(uDepth, ivec2(gl_FragCoord.xy - uOffset), 0).r;\n"
    "  float n = floor(d * 16777215.0 + 0.5);\n"
    "  float high = floor(n / 65536.0);\n"
    "  float mid = floor((n - high * 65536.0) / 256.0);\n"
    "  float low = n - high * 65536.0 - mid * 256.0;\n"
    "  fragColor = vec4(high, mid, low, 255.0) / 255.0;\n"
    "}\n";

// The compile status is not asked for here: a shader that did not compile makes the link fail, and
// makeProgram tests that.
GLuint compile(const Es3Functions& gl, GLenum type, const char* source) {
  const GLuint shader = gl.glCreateShader(type);
  gl.glShaderSource(shader, 1, &source, nullptr);
  gl.glCompileShader(shader);
  return shader;
}

// depthPackProgram is set only after a good link, so later calls return at the first test and a
// failed link is tried again at the next read.
bool makeProgram(Es3Context& c) {
  if (c.depthPackProgram != 0) return true;
  const Es3Functions& gl = c.gl;
  const GLuint vertex = compile(gl, GL_VERTEX_SHADER, kPackVertex);
  const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, kPackFragment);
  const GLuint program = gl.glCreateProgram();
  gl.glAttachShader(program, vertex);
  gl.glAttachShader(program, fragment);
  gl.glLinkProgram(program);
  // Deleting an attached shader only marks it; the GL frees it together with the program.
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  GLint ok = 0;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    writeLog("\n GLES: the depth read-back program does not link");
    gl.glDeleteProgram(program);
    return false;
  }
  c.depthPackProgram = program;
  // glUniform1i writes to the current program, hence the switch first. The program remembers unit
  // 0 for its sampler, so this is done once.
  gl.glUseProgram(program);
  gl.glUniform1i(gl.glGetUniformLocation(program, "uDepth"), 0);
  c.depthPackOffset = gl.glGetUniformLocation(program, "uOffset");
  return true;
}

// Depth texture and packed target at least width x height, the depth in
// the read buffer's own format (a blit copies only between equal ones).
bool makeTargets(Es3Context& c, int width, int height, GLenum depthFormat) {
  const Es3Functions& gl = c.gl;
  // Both sides have to fit: 100 x 20 followed by 20 x 100 allocates anew, at exactly the size
  // asked for.
  if (c.depthCopyWidth >= width && c.depthCopyHeight >= height && c.depthCopyTexture != 0) return true;
  releaseDepthRead(c);
  // ES 3 accepts only matching triples of internal format, base format and type, even when no data
  // is passed.
  const GLenum depthType = depthFormat == GL_DEPTH24_STENCIL8 ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_INT;
  const GLenum depthBase = depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
  gl.glGenTextures(1, &c.depthCopyTexture);
  gl.glBindTexture(GL_TEXTURE_2D, c.depthCopyTexture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(depthFormat), width, height, 0, depthBase,
                  depthFormat == GL_DEPTH_COMPONENT16 ? GL_UNSIGNED_SHORT : depthType, nullptr);
  // The default minifying filter wants mipmaps; with level 0 alone the texture would be incomplete
  // and the fetch would not see the depth.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glGenFramebuffers(1, &c.depthCopyFramebuffer);
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.depthCopyFramebuffer);
  gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER,
                            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_TEXTURE_2D, c.depthCopyTexture, 0);
  gl.glGenTextures(1, &c.packedTexture);
  gl.glBindTexture(GL_TEXTURE_2D, c.packedTexture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.glGenFramebuffers(1, &c.packedFramebuffer);
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.packedFramebuffer);
  gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.packedTexture, 0);
  c.depthCopyWidth = width;
  c.depthCopyHeight = height;
  return true;
}

// The bit counts are those of the bound framebuffer, so readDepth asks before binding its own. 24
// depth and 8 stencil bits give GL_DEPTH24_STENCIL8, 24 and 0 give GL_DEPTH_COMPONENT24, and 16 or
// fewer give GL_DEPTH_COMPONENT16.
GLenum depthFormatOf(const Es3Functions& gl) {
  GLint depthBits = 0, stencilBits = 0;
  gl.glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  gl.glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (depthBits <= 16) return GL_DEPTH_COMPONENT16;
  return stencilBits > 0 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
}

}  // namespace

void readDepth(Es3Context& c, int x, int y, int width, int height, GLenum type, void* out, int rowPixels,
               int skipPixels, int skipRows, int alignment) {
  const Es3Functions& gl = c.gl;
  GLint readFramebuffer = 0, drawFramebuffer = 0, viewport[4], program = 0, texture = 0;
  gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
  gl.glGetIntegerv(GL_VIEWPORT, viewport);
  gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  const GLenum switches[] = {GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST,
                             GL_POLYGON_OFFSET_FILL};
  GLboolean on[6];
  for (int i = 0; i < 6; ++i) on[i] = gl.glIsEnabled(switches[i]);
  GLboolean colorMask[4];
  gl.glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
  // GL_TEXTURE_BINDING_2D answers for the active unit, so unit 0, the one the pass uses, is
  // selected before its binding is noted.
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);

  const GLenum format = depthFormatOf(gl);
  if (!makeTargets(c, width, height, format) || !makeProgram(c)) return;
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.depthCopyFramebuffer);
  // The source is still the caller's read framebuffer. The region lands at the origin of the copy
  // at its own size, and a depth blit allows no filter but GL_NEAREST.
  gl.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height,
                       format == GL_DEPTH24_STENCIL8 ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_DEPTH_BUFFER_BIT,
                       GL_NEAREST);
  // GL_FRAMEBUFFER binds both targets: the pass draws into the packed texture and glReadPixels
  // then reads from it.
  gl.glBindFramebuffer(GL_FRAMEBUFFER, c.packedFramebuffer);
  for (GLenum s : switches) gl.glDisable(s);
  gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.glViewport(0, 0, width, height);
  gl.glUseProgram(c.depthPackProgram);
  gl.glUniform2f(c.depthPackOffset, 0.0f, 0.0f);
  gl.glBindTexture(GL_TEXTURE_2D, c.depthCopyTexture);
  gl.glBindVertexArray(c.vertexArray);
  // The vertex shader uses gl_VertexID alone. Arrays left enabled by an earlier draw could still
  // be checked against their buffers, so they are turned off; both draw paths in es3_draw.cpp set
  // their attributes again.
  for (int a = 0; a < 8; ++a) gl.glDisableVertexAttribArray(a);
  // Vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
  // viewport.
  gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
  // Four bytes a pixel. When the scratch memory cannot be had, `out` stays untouched and the state
  // is still restored below.
  if (reserveScratch(c, width * height * 4)) {
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, c.scratch);
    const int size = type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 4;
    int rowBytes = (rowPixels > 0 ? rowPixels : width) * size;
    // Rows are padded up to the pack alignment: 5 pixels of GL_UNSIGNED_SHORT are 10 bytes, which
    // alignment 4 makes 12.
    rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
    auto* base = static_cast<unsigned char*>(out) + static_cast<size_t>(skipRows) * rowBytes + skipPixels * size;
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) {
        const unsigned char* p = c.scratch + (row * width + col) * 4;
        // Puts the shader's three bytes together again. Depth 0.5 was packed as 128, 0, 0 and
        // gives 8388608 here, which becomes 128 as a byte and 32768 as a short.
        const unsigned n = (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
        const double d = n / 16777215.0;
        unsigned char* q = base + static_cast<size_t>(row) * rowBytes + col * size;
        if (type == GL_UNSIGNED_BYTE) {
          *q = static_cast<unsigned char>(std::lround(d * 255.0));
        } else if (type == GL_UNSIGNED_SHORT) {
          const auto v = static_cast<unsigned short>(std::lround(d * 65535.0));
          std::memcpy(q, &v, 2);
        } else if (type == GL_FLOAT) {
          const auto v = static_cast<float>(d);
          std::memcpy(q, &v, 4);
        } else {
          // Widens 24 bits to 32 by repeating the top byte at the bottom, so that 0xFFFFFF becomes
          // 0xFFFFFFFF and 0 stays 0.
          const unsigned v = n << 8 | n >> 16;
          std::memcpy(q, &v, 4);
        }
      }
  }
  // Unit 0 is still active, so its texture goes back before the active unit is changed.
  gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  gl.glActiveTexture(GL_TEXTURE0 + c.state.activeTexture);
  gl.glUseProgram(static_cast<GLuint>(program));
  gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  gl.glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
  // All six switches were turned off above, so only those that were on need a call.
  for (int i = 0; i < 6; ++i)
    if (on[i]) gl.glEnable(switches[i]);
  // The two bindings are restored apart because the caller may have had different framebuffers for
  // reading and drawing.
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
}

// Names are zeroed as they are deleted, so calling this twice, or before anything was made, does
// nothing.
void releaseDepthRead(Es3Context& c) {
  const Es3Functions& gl = c.gl;
  for (GLuint* framebuffer : {&c.depthCopyFramebuffer, &c.packedFramebuffer})
    if (*framebuffer != 0) gl.glDeleteFramebuffers(1, framebuffer), *framebuffer = 0;
  for (GLuint* texture : {&c.depthCopyTexture, &c.packedTexture})
    if (*texture != 0) gl.glDeleteTextures(1, texture), *texture = 0;
  // A zero size makes the next makeTargets allocate.
  c.depthCopyWidth = c.depthCopyHeight = 0;
}

}  // namespace glcompat
