// SPDX-License-Identifier: GPL-2.0-or-later
// The entry points over ES 3 that ES has nearly as they are (buffers,
// tests, clears) and the texture and pixel calls, whose formats ES has
// fewer of: every texture is kept as RGBA, converted on upload the way GL
// turns its luminance, intensity and alpha formats into colours, and
// pixels are read as RGBA and packed as asked.
#define VX_GLCOMPAT_INSIDE
#include <cstring>
#include <utility>

#include "core/alloc_tracker.h"

#include "glcompat/es3_calls.h"

namespace glcompat {
namespace {

// Fills the entry-point table with the texture, pixel and plain state calls: some slots get the
// driver's pointer, others a wrapper that works on the current Es3Context, which must exist by
// then. An upload binds the texture the program means, picks a base format, expands the source to
// RGBA in the context's scratch block and hands that to ES. A read goes the other way, from ES
// into scratch and then out in the wanted layout. The pack and unpack settings are only recorded,
// and the conversion loops apply them. Scratch is shared, so its contents last only until the next
// conversion or read.
constexpr GLenum kBgra = 0x80E1, kGenerateMipmap = 0x8191;
constexpr GLenum kIntensity = 0x8049, kIntensity4 = 0x804A, kIntensity8 = 0x804B, kIntensity16 = 0x804D;

Es3Context& ctx() { return *es3Context(); }

TextureBase baseOfInternalFormat(GLint internal) {
  switch (internal) {
    // Old GL allows a plain component count as internal format: 1 is luminance, 2 luminance with
    // alpha, 3 RGB. A count of 4 reaches the default and becomes RGBA, as does any value not
    // listed.
    case 1:
    case GL_LUMINANCE:
    case GL_LUMINANCE4:
    case GL_LUMINANCE8:
    case GL_LUMINANCE12:
    case GL_LUMINANCE16: return TextureBase::kLuminance;
    case 2:
    case GL_LUMINANCE_ALPHA:
    case GL_LUMINANCE4_ALPHA4:
    case GL_LUMINANCE6_ALPHA2:
    case GL_LUMINANCE8_ALPHA8:
    case GL_LUMINANCE12_ALPHA4:
    case GL_LUMINANCE12_ALPHA12:
    case GL_LUMINANCE16_ALPHA16: return TextureBase::kLuminanceAlpha;
    case GL_ALPHA:
    case GL_ALPHA4:
    case GL_ALPHA8:
    case GL_ALPHA12:
    case GL_ALPHA16: return TextureBase::kAlpha;
    case kIntensity:
    case kIntensity4:
    case kIntensity8:
    case kIntensity16: return TextureBase::kIntensity;
    case 3:
    case GL_RGB:
    case GL_R3_G3_B2:
    case GL_RGB4:
    case GL_RGB5:
    case GL_RGB8:
    case GL_RGB10:
    case GL_RGB12:
    case GL_RGB16:
    case 0x83F0:  // GL_COMPRESSED_RGB_S3TC_DXT1_EXT
    case 0x84ED:  // GL_COMPRESSED_RGB_ARB
      return TextureBase::kRgb;
    default: return TextureBase::kRgba;
  }
}

int componentsOf(GLenum format) {
  switch (format) {
    case GL_RGBA:
    case kBgra: return 4;
    case GL_RGB: return 3;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;  // GL_LUMINANCE, GL_ALPHA, GL_RED
  }
}

// One source pixel as GL unpacks it into R, G, B, A.
void unpackPixel(GLenum format, const unsigned char* p, unsigned char out[4]) {
  // Channels the source lacks keep these defaults, black and opaque, so an RGB pixel gets alpha
  // 255 and an alpha pixel gets black colour.
  out[0] = out[1] = out[2] = 0;
  out[3] = 255;
  switch (format) {
    case GL_RGBA: std::memcpy(out, p, 4); break;
    case kBgra: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3]; break;
    case GL_RGB: out[0] = p[0], out[1] = p[1], out[2] = p[2]; break;
    case GL_LUMINANCE_ALPHA: out[0] = p[0], out[3] = p[1]; break;
    case GL_ALPHA: out[3] = p[0]; break;
    default: out[0] = p[0]; break;  // luminance, red
  }
}

// The RGBA texel a base format keeps of an unpacked pixel.
void toBase(TextureBase base, unsigned char* rgba) {
  // Works in place on what unpackPixel wrote. A luminance byte of 200 arrives as (200, 0, 0, 255);
  // kLuminance makes it (200, 200, 200, 255) and kIntensity (200, 200, 200, 200). A
  // luminance-alpha pair 200, 90 arrives as (200, 0, 0, 90) and becomes (200, 200, 200, 90).
  switch (base) {
    case TextureBase::kLuminance: rgba[1] = rgba[2] = rgba[0], rgba[3] = 255; break;
    case TextureBase::kLuminanceAlpha: rgba[1] = rgba[2] = rgba[0]; break;
    case TextureBase::kIntensity: rgba[1] = rgba[2] = rgba[3] = rgba[0]; break;
    case TextureBase::kAlpha: rgba[0] = rgba[1] = rgba[2] = 0; break;
    case TextureBase::kRgb: rgba[3] = 255; break;
    case TextureBase::kRgba:
    case TextureBase::kNone: break;
  }
}

// The upload's pixels as RGBA rows in the scratch block; null for no
// pixels (storage only) or when out of memory.
const unsigned char* convertedPixels(Es3Context& c, TextureBase base, int width, int height, GLenum format,
                                     GLenum type, const void* pixels) {
  if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
  // Only byte sources are converted. For another type texImage passes null on, which gives storage
  // without contents, and texSubImage2D uploads nothing.
  if (type != GL_UNSIGNED_BYTE) return nullptr;
  if (!reserveScratch(c, width * height * 4)) return nullptr;
  const int components = componentsOf(format);
  const int rowPixels = c.unpackRowLength > 0 ? c.unpackRowLength : width;
  int rowBytes = rowPixels * components;
  // Rounds the row up to the unpack alignment: three RGB pixels take 9 bytes, and with alignment 4
  // the next row starts at (9 + 3) / 4 * 4 = 12.
  rowBytes = (rowBytes + c.unpackAlignment - 1) / c.unpackAlignment * c.unpackAlignment;
  // Skipped rows count in padded row bytes and skipped pixels in components, so this must come
  // after the rounding.
  const auto* source = static_cast<const unsigned char*>(pixels) + c.unpackSkipRows * rowBytes +
                       c.unpackSkipPixels * components;
  unsigned char* out = c.scratch;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The output is tightly packed; rows of 4-byte texels meet ES's default unpack alignment of
      // 4 at every width.
      unsigned char* texel = out + (y * width + x) * 4;
      unpackPixel(format, source + y * rowBytes + x * components, texel);
      toBase(base, texel);
    }
  return out;
}

GLenum esTarget(GLenum target) { return target == GL_TEXTURE_1D ? GL_TEXTURE_2D : target; }

// An ES unit has a single 2D binding, while the program has separate 1D and 2D ones per unit.
// Calls that work on a texture go through here first, so that they reach the one bound to their
// own target and not the one bound last.
void bindForCall(Es3Context& c, GLenum target) { bindEsTexture(c, c.state.activeTexture, boundTexture(c, target)); }

void texImage(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLenum format, GLenum type,
              const void* pixels) {
  Es3Context& c = ctx();
  bindForCall(c, target);
  const GLuint name = boundTexture(c, target);
  const TextureBase base = baseOfInternalFormat(internal);
  // Only level 0 sets the record. texSubImage2D later needs the base to convert partial updates
  // the same way, and getTexImage derives the size of smaller levels from the one kept here. Names
  // beyond the arrays are uploaded but not recorded.
  if (name < static_cast<GLuint>(kMaxTextureNames) && level == 0) {
    c.textureBases[name] = base;
    c.texture1D[name] = target == GL_TEXTURE_1D ? 1 : 0;
    c.textureSizes[name][0] = static_cast<unsigned short>(width);
    c.textureSizes[name][1] = static_cast<unsigned short>(height);
  }
  const unsigned char* rgba = convertedPixels(c, base, width, height, format, type, pixels);
  // Storage is RGBA8 whatever was asked for; the requested format lives on only in the converted
  // texels and in textureBases. A null pointer here reserves the level without filling it.
  c.gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void texImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border, GLenum format,
                GLenum type, const void* pixels) {
  texImage(target, level, internal, width, height, format, type, pixels);
}

void texImage1D(GLenum target, GLint level, GLint internal, GLsizei width, GLint border, GLenum format, GLenum type,
                const void* pixels) {
  // A 1D texture is kept as a 2D one of height 1.
  texImage(target, level, internal, width, 1, format, type, pixels);
}

void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                   GLenum type, const void* pixels) {
  Es3Context& c = ctx();
  bindForCall(c, target);
  const GLuint name = boundTexture(c, target);
  TextureBase base = name < static_cast<GLuint>(kMaxTextureNames) ? c.textureBases[name] : TextureBase::kRgba;
  // A texture with no recorded level 0 upload is treated as RGBA, which leaves the unpacked pixel
  // unchanged.
  if (base == TextureBase::kNone) base = TextureBase::kRgba;
  const unsigned char* rgba = convertedPixels(c, base, width, height, format, type, pixels);
  // Null means there is nothing to upload, and unlike glTexImage2D this call has no storage-only
  // meaning, so it is left out.
  if (rgba != nullptr) c.gl.glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The next smaller level as GLU makes it: each texel the rounded mean of
// the 2x2 (or, along a side of one, 2x1) texels above it.
void halve(const unsigned char* source, int width, int height, int components, unsigned char* out) {
  // A side of one stays one while the other halves, so 8x2 gives 4x1.
  const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) {
        auto at = [&](int sx, int sy) { return static_cast<int>(source[(sy * width + sx) * components + k]); };
        int value;
        // Adding half the divisor rounds to nearest: texels 1, 2, 2, 2 give (7 + 2) / 4 = 2, where
        // plain division would give 1. The last branch reads a second row, so a 1x1 level must not
        // be passed in; build2DMipmaps stops before that.
        if (width > 1 && height > 1)
          value = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
        else if (width > 1)
          value = (at(2 * x, 0) + at(2 * x + 1, 0) + 1) / 2;
        else
          value = (at(0, 2 * y) + at(0, 2 * y + 1) + 1) / 2;
        out[(y * w + x) * components + k] = static_cast<unsigned char>(value);
      }
}

GLint build2DMipmaps(GLenum target, GLint internal, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     const void* pixels) {
  Es3Context& c = ctx();
  const int components = componentsOf(format);
  // The source can be copied as one block only if its rows have no gaps. With alignment 4, RGB
  // rows 64 wide take 192 bytes and qualify, while rows 2 wide take 6 bytes and do not.
  const bool tight = c.unpackRowLength == 0 && c.unpackSkipPixels == 0 && c.unpackSkipRows == 0 &&
                     (c.unpackAlignment == 1 || (width * components) % c.unpackAlignment == 0);
  if (!powerOfTwo(width) || !powerOfTwo(height) || type != GL_UNSIGNED_BYTE || pixels == nullptr || !tight) {
    // Sizes GLU would first scale: ES makes the levels itself.
    texImage(target, 0, internal, width, height, format, type, pixels);
    // Works on the texture that texImage has just bound to the active unit, so it has to follow
    // that call.
    c.gl.glGenerateMipmap(GL_TEXTURE_2D);
    return 0;
  }
  // Two level buffers in one tracked block, the source copied in first.
  const int levelBytes = width * height * components;
  // Both halves are the size of level 0, as the roles swap after each level and the first half
  // must hold the full source.
  unsigned char* levels = static_cast<unsigned char*>(TRACKED_MALLOC(levelBytes * 2));
  if (levels == nullptr) return GLU_OUT_OF_MEMORY;
  unsigned char* current = levels;
  unsigned char* next = levels + levelBytes;
  std::memcpy(current, pixels, static_cast<size_t>(levelBytes));
  const int savedAlignment = c.unpackAlignment;
  // The halved levels have no row padding, but texImage applies the recorded alignment. With 4, a
  // 2-wide RGB level would be read in steps of 8 bytes instead of 6. The program's value is put
  // back after the loop.
  c.unpackAlignment = 1;
  for (int level = 0, w = width, h = height;; ++level) {
    texImage(target, level, internal, w, h, format, type, current);
    // The chain ends with the 1x1 level uploaded: 8x2 gives 8x2, 4x1, 2x1 and 1x1, levels 0 to 3.
    if (w == 1 && h == 1) break;
    // Averages the bytes in the source's own format; texImage then converts each level to RGBA.
    halve(current, w, h, components, next);
    std::swap(current, next);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  c.unpackAlignment = savedAlignment;
  TRACKED_FREE(levels);
  return 0;
}

void texParameteri(GLenum target, GLenum pname, GLint value) {
  Es3Context& c = ctx();
  // ES 3 has no such texture parameter, so passing it on would only raise a GL error.
  if (pname == kGenerateMipmap) return;
  bindForCall(c, target);
  // ES lacks GL_CLAMP; clamping to the edge is the nearest wrap mode it has.
  if (value == GL_CLAMP) value = GL_CLAMP_TO_EDGE;
  c.gl.glTexParameteri(esTarget(target), pname, value);
}

// Records the name under the target it was bound to, then binds it in ES at once. The other
// target's record stays, so bindForCall can bring that texture back later.
void bindTexture(GLenum target, GLuint name) {
  Es3Context& c = ctx();
  TextureUnitState& unit = c.state.units[c.state.activeTexture];
  if (target == GL_TEXTURE_1D)
    unit.bound1D = name;
  else
    unit.bound2D = name;
  bindEsTexture(c, c.state.activeTexture, name);
}

void deleteTextures(GLsizei n, const GLuint* names) {
  Es3Context& c = ctx();
  for (int i = 0; i < n; ++i) {
    if (names[i] < static_cast<GLuint>(kMaxTextureNames)) {
      c.textureBases[names[i]] = TextureBase::kNone;
      c.texture1D[names[i]] = 0;
    }
    // Deleting a texture makes GL revert its bindings to 0, and the records must follow for each
    // unit. A name left behind could be handed out again by glGenTextures and then be mistaken for
    // the old texture.
    for (int u = 0; u < kTextureUnits; ++u) {
      if (c.esBound[u] == names[i]) c.esBound[u] = 0;
      TextureUnitState& unit = c.state.units[u];
      if (unit.bound1D == names[i]) unit.bound1D = 0;
      if (unit.bound2D == names[i]) unit.bound2D = 0;
    }
  }
  c.gl.glDeleteTextures(n, names);
}

void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                       GLsizei height) {
  Es3Context& c = ctx();
  bindForCall(c, target);
  c.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, width, height);
}

void pixelStorei(GLenum pname, GLint value) {
  Es3Context& c = ctx();
  switch (pname) {
    // None of these values is sent to ES, whose own transfers always use tightly packed RGBA. The
    // alignments are kept at 1 or more because the row rounding divides by them.
    case GL_UNPACK_ALIGNMENT: c.unpackAlignment = value > 0 ? value : 1; break;
    case GL_UNPACK_ROW_LENGTH: c.unpackRowLength = value; break;
    case GL_UNPACK_SKIP_PIXELS: c.unpackSkipPixels = value; break;
    case GL_UNPACK_SKIP_ROWS: c.unpackSkipRows = value; break;
    case GL_PACK_ALIGNMENT: c.packAlignment = value > 0 ? value : 1; break;
    case GL_PACK_ROW_LENGTH: c.packRowLength = value; break;
    case GL_PACK_SKIP_PIXELS: c.packSkipPixels = value; break;
    case GL_PACK_SKIP_ROWS: c.packSkipRows = value; break;
    default: break;  // byte swapping and bit order: the program sets them to GL's defaults
  }
}

// RGBA pixels read from the ES read buffer into `out` as `format` asks,
// with the program's pack settings.
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* out) {
  Es3Context& c = ctx();
  if (width <= 0 || height <= 0) return;
  // With a pack buffer bound, the pointer is only an offset and must be turned into an address
  // before anything is written through it. A null result ends the read with the program's memory
  // untouched.
  if (c.boundPackBuffer != 0) {
    // A read into a pack buffer: `out` is an offset into it. The program
    // reads whole RGBA frames there, tightly packed.
    out = packBufferTarget(c, out, static_cast<long>(width) * height * 4);
    if (out == nullptr) return;
  }
  const int components = format == GL_RGBA || format == kBgra ? 4 : format == GL_RGB ? 3 : 1;
  const int rowPixels = c.packRowLength > 0 ? c.packRowLength : width;
  // Depth takes its own path, with the raw pack settings handed over, before the colour code
  // reserves scratch.
  if (format == GL_DEPTH_COMPONENT)
    return readDepth(c, x, y, width, height, type, out, c.packRowLength, c.packSkipPixels, c.packSkipRows,
                     c.packAlignment);
  if (format == GL_STENCIL_INDEX || type != GL_UNSIGNED_BYTE) {
    // Not readable on ES 3 as asked: the caller finds the far plane and no
    // stencil rather than the bytes of some earlier read.
    const int size = type == GL_FLOAT || type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
    std::memset(out, format == GL_DEPTH_COMPONENT && type != GL_FLOAT ? 0xFF : 0, static_cast<size_t>(rowPixels) * height * size);
    if (format == GL_DEPTH_COMPONENT && type == GL_FLOAT)
      for (int i = 0; i < rowPixels * height; ++i) static_cast<float*>(out)[i] = 1.0f;
    return setError(c, GL_INVALID_OPERATION);
  }
  if (!reserveScratch(c, width * height * 4)) return;
  // RGBA with unsigned bytes is the pair ES accepts for any normalized colour buffer, so other
  // layouts are made from it below.
  c.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, c.scratch);
  int rowBytes = rowPixels * components;
  // Same rounding as on upload, now for the destination: three RGB pixels advance the output by 12
  // bytes per row at alignment 4, and the padding bytes are not written.
  rowBytes = (rowBytes + c.packAlignment - 1) / c.packAlignment * c.packAlignment;
  auto* target = static_cast<unsigned char*>(out) + c.packSkipRows * rowBytes + c.packSkipPixels * components;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const unsigned char* p = c.scratch + (row * width + col) * 4;
      unsigned char* q = target + row * rowBytes + col * components;
      switch (format) {
        case GL_RGBA: std::memcpy(q, p, 4); break;
        // BGRA swaps red and blue. The default case, which luminance reaches, takes the red
        // channel alone.
        case kBgra: q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3]; break;
        case GL_RGB: std::memcpy(q, p, 3); break;
        case GL_ALPHA: q[0] = p[3]; break;
        default: q[0] = p[0]; break;
      }
    }
}

void getTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* out) {
  // Read back through a framebuffer the texture is attached to.
  Es3Context& c = ctx();
  const GLuint name = boundTexture(c, target);
  // Without a recorded size the extent of the read is unknown, so names outside the arrays are
  // refused.
  if (name == 0 || name >= static_cast<GLuint>(kMaxTextureNames)) return setError(c, GL_INVALID_OPERATION);
  GLint previousRead = 0;
  c.gl.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  GLuint framebuffer = 0;
  c.gl.glGenFramebuffers(1, &framebuffer);
  // Only the read binding changes; the framebuffer being drawn to stays bound.
  c.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  c.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level);
  // Each level halves the sides by shifting. For a 64x16 texture, level 5 gives 2 and 0, and the
  // call below raises the 0 to 1.
  const int width = c.textureSizes[name][0] >> level, height = c.textureSizes[name][1] >> level;
  const int savedRowLength = c.packRowLength, savedSkipPixels = c.packSkipPixels, savedSkipRows = c.packSkipRows;
  // Row length and skips are cleared for this read so that the image lands at the start of the
  // output. The pack alignment still applies.
  c.packRowLength = c.packSkipPixels = c.packSkipRows = 0;
  readPixels(0, 0, width > 0 ? width : 1, height > 0 ? height : 1, format, type, out);
  c.packRowLength = savedRowLength, c.packSkipPixels = savedSkipPixels, c.packSkipRows = savedSkipRows;
  // The earlier framebuffer is bound again before the temporary one goes, as deleting a bound
  // framebuffer would leave the binding at 0.
  c.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
  c.gl.glDeleteFramebuffers(1, &framebuffer);
}

// ES takes the clear depth as a float only, so the double is narrowed.
void clearDepth(GLclampd depth) { ctx().gl.glClearDepthf(static_cast<float>(depth)); }
void hint(GLenum, GLenum) {}
// No attribute stack is kept: state changed between a push and a pop stays changed.
void pushAttrib(GLbitfield) {}
void popAttrib() {}
GLint renderMode(GLenum) { return 0; }
// ES has only the list form, so the single buffer goes as a list of one.
void drawBuffer(GLenum buffer) { ctx().gl.glDrawBuffers(1, &buffer); }

GLenum getError() {
  Es3Context& c = ctx();
  // Errors raised by this layer come first and are cleared as they are read; the driver's own
  // error is left for the next call.
  if (c.error != GL_NO_ERROR) {
    const GLenum error = c.error;
    c.error = GL_NO_ERROR;
    return error;
  }
  return c.gl.glGetError();
}

const GLubyte* getString(GLenum name) {
  Es3Context& c = ctx();
  // The extension list is the one the context holds, not the driver's.
  if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(c.extensions);
  return c.gl.glGetString(name);
}

}  // namespace

// Copies pointer values, so loadEs3Functions must have filled `gl` first; a later load would not
// reach the table.
void fillPixelCalls(EntryPoints& t, const Es3Functions& gl) {
  // What ES has as it is goes to the driver's function directly.
  t.glBlendFunc = gl.glBlendFunc;
  t.glClear = gl.glClear;
  t.glClearColor = gl.glClearColor;
  t.glClearStencil = gl.glClearStencil;
  t.glColorMask = gl.glColorMask;
  t.glDepthFunc = gl.glDepthFunc;
  t.glDepthMask = gl.glDepthMask;
  t.glFinish = gl.glFinish;
  t.glFlush = gl.glFlush;
  t.glGenTextures = gl.glGenTextures;
  t.glLineWidth = gl.glLineWidth;
  t.glPolygonOffset = gl.glPolygonOffset;
  t.glReadBuffer = gl.glReadBuffer;
  t.glScissor = gl.glScissor;
  t.glStencilFunc = gl.glStencilFunc;
  t.glStencilOp = gl.glStencilOp;
  t.glViewport = gl.glViewport;
  // From here on the slots get wrappers, which look up the context on each call if they need it.
  t.glClearDepth = clearDepth;
  t.glHint = hint;
  t.glPushAttrib = pushAttrib;
  t.glPopAttrib = popAttrib;
  t.glRenderMode = renderMode;
  t.glDrawBuffer = drawBuffer;
  t.glGetError = getError;
  t.glGetString = getString;
  t.glPixelStorei = pixelStorei;
  t.glReadPixels = readPixels;
  t.glGetTexImage = getTexImage;
  t.glTexImage2D = texImage2D;
  t.glTexImage1D = texImage1D;
  t.glTexSubImage2D = texSubImage2D;
  t.gluBuild2DMipmaps = build2DMipmaps;
  t.glTexParameteri = texParameteri;
  t.glBindTexture = bindTexture;
  // Deletion needs a wrapper to clear the records, while glGenTextures can go straight to the
  // driver.
  t.glDeleteTextures = deleteTextures;
  t.glCopyTexSubImage2D = copyTexSubImage2D;
}

}  // namespace glcompat
