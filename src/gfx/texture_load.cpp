// SPDX-License-Identifier: GPL-2.0-or-later
// GlDriver::loadTexture and releaseTexture: picture files become shared GL
// textures of power-of-two size with the alpha channel their material asks
// for.
#include "glcompat/gl_entry.h"
#include <GL/glext.h>
#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "gfx/picture.h"
#include "gfx/texture_cache.h"

namespace {

// Turns a picture file into a GL texture, or hands out one already made for the same file and
// settings. loadTexture asks the cache first; on a miss it picks a decoder by name, brings the
// picture to a size textures keep, fills in the alpha channel, uploads and appends a cache record.
// PNG pictures arrive as RGBA and go through uploadPng, the others through fitToTextureSize and
// expandToRgba. The driver's last texture size is shared state: it must be set before
// cacheTexture, which copies it into the record. Each successful load takes one reference, which
// releaseTexture gives back.
enum class PictureType { Unknown, Png, Gif, Jpeg, Bmp };

// The type comes from the four characters at the first '.' of the name.
PictureType pictureTypeOf(const char* name) {
  // The first dot decides, not the last: "wall.old.png" is compared as ".old" and comes out
  // Unknown. Four characters are compared, so ".jpeg" is not taken for ".jpg".
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return PictureType::Unknown;
  if (strncasecmp(dot, ".png", 4) == 0) return PictureType::Png;
  if (strncasecmp(dot, ".gif", 4) == 0) return PictureType::Gif;
  if (strncasecmp(dot, ".jpg", 4) == 0) return PictureType::Jpeg;
  if (strncasecmp(dot, ".bmp", 4) == 0) return PictureType::Bmp;
  return PictureType::Unknown;
}

int maxTextureSize() {
  // Stays 0 if the query writes nothing, and then 1024 is assumed.
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 1024;
}

// Pixel storage is context state that other code changes (the screenshot reader sets the pack
// alignment to 1), so it is put back before an upload. The upload buffers are tightly packed, and
// rows of 4-byte pixels are multiples of 4 already, so an alignment of 4 adds no padding.
void setPixelStorage() {
  for (GLenum pack : {GL_PACK_SWAP_BYTES, GL_UNPACK_SWAP_BYTES}) glPixelStorei(pack, GL_FALSE);
  for (GLenum zero : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                      GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS})
    glPixelStorei(zero, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

// A texture that does not repeat clamps to its edge texels: GL_CLAMP would
// blend the black border colour into the outermost texels under linear
// filtering, a dark seam along every edge of a sky box face.
void setTextureParameters(int mipMap, int repeat) {
  const GLint wrap = repeat == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // The mipmap filter needs a complete chain of levels, or GL treats the texture as incomplete;
  // uploadRgba builds the chain under the same `mipMap == 1` test, so the two must change
  // together.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipMap == 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Coordinate generation and the environment mode belong to the active texture unit, not to the
  // texture object, so these calls change the state that later drawing sees.
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void uploadRgba(const unsigned char* rgba, int width, int height, int mipMap) {
  // The plain 4 is GL's old way of asking for four components; the other format leaves the choice
  // of compression to the driver.
  const GLint internal = g_settings.useS3TC == 1 ? GL_COMPRESSED_RGBA_ARB : 4;
  if (mipMap == 1)
    gluBuild2DMipmaps(GL_TEXTURE_2D, internal, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Point sampling into a new tracked buffer of elements of `elementSize`
// bytes; frees the old one.
void* resamplePoint(void* pixels, int width, int height, int elementSize, int newWidth, int newHeight) {
  const size_t bytes = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * elementSize;
  unsigned char* out = static_cast<unsigned char*>(TRACKED_MALLOC(static_cast<int>(bytes)));
  if (out == nullptr) FATAL("Null pointer !");
  const unsigned char* in = static_cast<const unsigned char*>(pixels);
  // Source pixels per new pixel. Going from 300 to 512 columns gives about 0.586, so column 1
  // reads column 0 and column 511 reads column 299; going from 2048 to 1024 gives 2, and each
  // second column is dropped.
  const float sx = static_cast<float>(width) / static_cast<float>(newWidth);
  const float sy = static_cast<float>(height) / static_cast<float>(newHeight);
  for (int y = 0; y < newHeight; ++y) {
    int oy = static_cast<int>(static_cast<float>(y) * sy);
    if (oy >= height) oy = height - 1;  // float rounding at the last row
    for (int x = 0; x < newWidth; ++x) {
      int ox = static_cast<int>(static_cast<float>(x) * sx);
      if (ox >= width) ox = width - 1;
      std::memcpy(out + (static_cast<size_t>(y) * newWidth + x) * elementSize,
                  in + (static_cast<size_t>(oy) * width + ox) * elementSize, elementSize);
    }
  }
  // The old buffer goes only after its last read; the caller must store the returned pointer in
  // its place.
  TRACKED_FREE(pixels);
  return out;
}

// Brings a picture to a size textures keep, logging when it had to change.
void fitToTextureSize(const char* name, Picture* picture, int elementSize, int maxSize) {
  // Both sides have to fit for the picture to be left alone. If one does not, a good side still
  // keeps its value: 100x64 becomes 128x64.
  if (isValidTextureSide(picture->width, maxSize) && isValidTextureSide(picture->height, maxSize)) return;
  writeLog("\n PROGRAM: -- WARNING: Texture %s will be rescaled ( %i %i ) !", name, picture->width, picture->height);
  const int newWidth = rescaledTextureSide(picture->width, maxSize);
  const int newHeight = rescaledTextureSide(picture->height, maxSize);
  // The old sides are still needed here, so width and height are updated afterwards.
  picture->pixels = resamplePoint(picture->pixels, picture->width, picture->height, elementSize, newWidth, newHeight);
  picture->width = newWidth;
  picture->height = newHeight;
}

// The upload buffer: R, G, B, A per pixel, rows top first.
unsigned char* expandToRgba(const Picture& picture, const unsigned char* palette, int alphaCalc, float alpha) {
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  unsigned char* rgba = static_cast<unsigned char*>(TRACKED_MALLOC(static_cast<int>(count * 4)));
  if (rgba == nullptr) FATAL("Null pointer !");
  for (size_t i = 0; i < count; ++i) {
    unsigned char r, g, b;
    if (palette != nullptr) {
      // An index is one byte, so the highest entry read is 255 * 3 + 2 = 767, the last byte of
      // loadTexture's palette.
      const unsigned index = static_cast<const unsigned char*>(picture.pixels)[i];
      r = palette[index * 3];
      g = palette[index * 3 + 1];
      b = palette[index * 3 + 2];
    } else {
      // Packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
      // ignored. 0x00FF8000 gives 255, 128, 0.
      const uint32_t pixel = static_cast<const uint32_t*>(picture.pixels)[i];
      r = static_cast<unsigned char>(pixel >> 16);
      g = static_cast<unsigned char>(pixel >> 8);
      b = static_cast<unsigned char>(pixel);
    }
    rgba[i * 4] = r;
    rgba[i * 4 + 1] = g;
    rgba[i * 4 + 2] = b;
    rgba[i * 4 + 3] = pictureAlpha(alphaCalc, alpha, r, g, b);
  }
  return rgba;
}

}  // namespace

unsigned GlDriver::findCachedTexture(const char* name, int alphaCalc, int mipMap, int repeat, float alpha) {
  for (CachedTexture* t = textureCache; t != nullptr; t = t->next) {
    // The settings are part of the key because they end up in the texture itself: alpha in its
    // pixels, wrapping and filtering in its parameters. Alpha must be exactly equal, and file
    // names match ignoring letter case.
    if (strcasecmp(t->name, name) == 0 && t->alphaCalc == alphaCalc && t->mipMap == mipMap &&
        t->repeat == repeat && t->alpha == alpha) {
      ++t->refCount;
      // A hit reports the shared texture's own size: the material asking
      // for it copies the driver's last size as its texture's size.
      lastTextureWidth = t->width;
      lastTextureHeight = t->height;
      return t->texture;
    }
  }
  // GL never hands out 0 as a texture name, so it can stand for a miss.
  return 0;
}

CachedTexture* GlDriver::cacheTexture(unsigned texture, const char* name, int alphaCalc, int mipMap, int repeat, float alpha) {
  CachedTexture* record = static_cast<CachedTexture*>(TRACKED_MALLOC(sizeof(CachedTexture)));
  if (record == nullptr) FATAL("Null pointer !");
  record->refCount = 1;
  record->texture = texture;
  std::strncpy(record->name, name, sizeof record->name - 1);
  record->alphaCalc = alphaCalc;
  record->mipMap = mipMap;
  record->repeat = repeat;
  record->alpha = alpha;
  record->width = lastTextureWidth;
  record->height = lastTextureHeight;
  record->keepsPictureAlpha = 0;
  // Walking the links rather than the records makes an empty list no special case: the new record
  // is stored in the head pointer or in the last record's `next`.
  CachedTexture** tail = &textureCache;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = record;
  return record;
}

unsigned GlDriver::loadTexture(const char* name, int alphaCalc, int mipMap, int repeat, float alpha) {
  writeLog("\n PROGRAM: -- Load texture: %s ", name);
  if (const unsigned shared = findCachedTexture(name, alphaCalc, mipMap, repeat, alpha)) {
    writeLog(" ... referenced !");
    return shared;
  }
  writeLog(" ... from file !");
  const PictureType type = pictureTypeOf(name);
  // Refused before a GL name is made, so there is nothing to give back.
  if (type == PictureType::Unknown) return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return 0;
  resetTextureUnits();
  setPixelStorage();
  const int maxSize = maxTextureSize();

  Picture picture;
  unsigned char palette[768] = {};
  bool ok = false;
  bool hasAlpha = false;
  switch (type) {
    case PictureType::Gif: ok = readGif(name, &picture, palette) == 1; break;
    case PictureType::Jpeg: ok = readJpeg(name, &picture) == 1; break;
    case PictureType::Bmp: ok = readBmp(name, &picture) == 1; break;
    case PictureType::Png: ok = readPng(name, &picture, &hasAlpha) == 1; break;
    case PictureType::Unknown: break;
  }
  // A failed load leaves no cache record, so the next request for the name tries the file again.
  if (!ok) {
    glDeleteTextures(1, &texture);
    return 0;
  }

  glBindTexture(GL_TEXTURE_2D, texture);
  resetTextureUnits();
  // Bound again after the reset, because the parameters and the upload below act on whatever
  // texture is bound.
  glBindTexture(GL_TEXTURE_2D, texture);
  setTextureParameters(mipMap, repeat);
  if (type == PictureType::Png) {
    uploadPng(name, &picture, hasAlpha, alphaCalc, alpha, mipMap, maxSize);
  } else {
    // GIF pixels are still palette indices here. Point sampling copies whole elements, so it works
    // on them as well as on colours; any blending would have to come after the palette lookup.
    const int elementSize = type == PictureType::Gif ? 1 : 4;
    fitToTextureSize(name, &picture, elementSize, maxSize);
    unsigned char* rgba = expandToRgba(picture, type == PictureType::Gif ? palette : nullptr, alphaCalc, alpha);
    // Taken after the fitting, so these types report the size uploaded, whereas uploadPng reports
    // the size stored in the file.
    lastTextureWidth = picture.width;
    lastTextureHeight = picture.height;
    uploadRgba(rgba, picture.width, picture.height, mipMap);
    TRACKED_FREE(rgba);
  }
  // GL has copied the pixels during the upload, so the picture can go.
  freePicture(&picture);
  cacheTexture(texture, name, alphaCalc, mipMap, repeat, alpha)->keepsPictureAlpha = hasAlpha ? 1 : 0;
  return texture;
}

void GlDriver::uploadPng(const char* name, Picture* picture, bool hasAlpha, int alphaCalc, float alpha, int mipMap,
                         int maxSize) {
  const int storedWidth = picture->width;
  const int storedHeight = picture->height;
  unsigned char* rgba = static_cast<unsigned char*>(picture->pixels);
  // A picture with alpha of its own keeps it, and the material's rule and alpha value then have no
  // effect on the pixels. Otherwise the opaque filler from readPng is overwritten here.
  if (!hasAlpha) {
    const size_t count = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height);
    for (size_t i = 0; i < count; ++i)
      rgba[i * 4 + 3] = pngAlpha(alphaCalc, alpha, rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
  }
  // PNG pictures go to the next power of two (1 counts), capped at the limit.
  const int width = rescaledTextureSide(picture->width, maxSize, 1);
  // Unlike fitToTextureSize this lets a side of 1 stand: 1x300 becomes 1x512 where the limit
  // allows it.
  const int height = rescaledTextureSide(picture->height, maxSize, 1);
  if (width != picture->width || height != picture->height) {
    picture->pixels = resamplePoint(picture->pixels, picture->width, picture->height, 4, width, height);
    picture->width = width;
    picture->height = height;
  }
  uploadRgba(static_cast<const unsigned char*>(picture->pixels), width, height, mipMap);
  if (!isValidTextureSide(storedWidth, maxSize) || !isValidTextureSide(storedHeight, maxSize))
    writeLog("\n PROGRAM: -- WARNING: Texture %s will be rescaled ( %i %i ) !", name, storedWidth, storedHeight);
  // The file's own size is reported, not the uploaded one: a 300x200 PNG uploaded as 512x256 still
  // counts as 300x200.
  lastTextureWidth = storedWidth;
  lastTextureHeight = storedHeight;
}

// A texture that is not in the cache counts as having no alpha of its own.
bool GlDriver::keepsPictureAlpha(unsigned texture) const {
  for (const CachedTexture* t = textureCache; t != nullptr; t = t->next)
    if (t->texture == texture) return t->keepsPictureAlpha == 1;
  return false;
}

void GlDriver::releaseTexture(unsigned texture) {
  // `link` is the pointer that leads to the record, the list head or a predecessor's `next`, so
  // unlinking is a single store. A texture that is not in the list is ignored.
  for (CachedTexture** link = &textureCache; *link != nullptr; link = &(*link)->next) {
    CachedTexture* record = *link;
    if (record->texture != texture) continue;
    // The last user is leaving: the GL texture and the record go together, so the cache cannot
    // hand out a deleted name.
    if (record->refCount == 1) {
      const GLuint name = record->texture;
      glDeleteTextures(1, &name);
      *link = record->next;
      TRACKED_FREE(record);
    } else {
      --record->refCount;
    }
    return;
  }
}
