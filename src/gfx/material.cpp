// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/material.h"

#include "glcompat/gl_entry.h"
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "gfx/gldriver.h"
#include "gfx/picture.h"
#include "platform/platform.h"

namespace {

bool isFrameList(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".ANI") == 0;
}

void setColour(float* c, float r, float g, float b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

// The frame a phase selects: the index wraps and a negative one is
// mirrored onto the positive side, so a sine phase swings back and forth.
unsigned frameAt(const unsigned* frames, int count, float phase) {
  // The remainder is taken in floating point so that a long show cannot
  // overflow the integer conversion; it equals the integer remainder.
  const double scaled = std::trunc(static_cast<double>(phase) * count);
  if (!std::isfinite(scaled)) return frames[0];
  int i = static_cast<int>(std::fmod(scaled, static_cast<double>(count)));
  if (i < 0) i = -i;
  return frames[i];
}

// Loads every frame of a list; the first frame's size goes to width/height.
unsigned* loadFrameList(const char* list, const TexInfo& info, int repeat, int* count, int* width, int* height) {
  char** names = readMatFrames(list, count);
  if (names == nullptr) {
    ReadingFile reading(list);
    FATAL_AT("Internal error !", nullptr, "the frame list cannot be opened");
  }
  unsigned* frames = static_cast<unsigned*>(TRACKED_MALLOC(static_cast<int>(sizeof(unsigned)) * *count));
  if (frames == nullptr) FATAL("Null pointer !");
  for (int i = 0; i < *count; ++i) {
    frames[i] = g_driver->loadTexture(names[i], info.AlphaCalc, info.MipMap, repeat, info.Alpha);
    if (frames[i] == 0) {
      char message[512];
      std::snprintf(message, sizeof message, "Texture (%s)(%s) preload error ![base/envi]", names[i], info.MatName);
      char why[512];
      describePictureFailure(names[i], why, sizeof why);
      ReadingFile reading(names[i]);
      FATAL_AT(message, nullptr, why);
    }
    if (i == 0 && width != nullptr) {
      *width = g_driver->lastTextureWidth;
      *height = g_driver->lastTextureHeight;
    }
  }
  freeMatFrames(names, *count);
  return frames;
}

unsigned loadSingle(const char* name, const TexInfo& info, int repeat, const char* which) {
  const unsigned texture = g_driver->loadTexture(name, info.AlphaCalc, info.MipMap, repeat, info.Alpha);
  if (texture == 0) {
    char message[512];
    std::snprintf(message, sizeof message, "Texture (%s)(%s) preload error ![%s]", name, info.MatName, which);
    char why[512];
    describePictureFailure(name, why, sizeof why);
    ReadingFile reading(name);
    FATAL_AT(message, nullptr, why);
  }
  return texture;
}

void releaseFrames(unsigned** frames, int count) {
  if (*frames == nullptr) return;
  for (int i = 0; i < count; ++i) g_driver->releaseTexture((*frames)[i]);
  TRACKED_FREE(*frames);
  *frames = nullptr;
}

bool sameTriple(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

Material::Material() : TexInfo{} {
  Repeat = 1;
  MipMap = 1;
  SourceAlpha = GL_SRC_ALPHA;
  DestAlpha = GL_ONE_MINUS_SRC_ALPHA;
}

void Material::resetToDummy() {
  static_cast<TexInfo&>(*this) = TexInfo{};
  Repeat = 1;
  MipMap = 1;
  opaque = 0;
  stencil = 0;
  SourceAlpha = GL_SRC_ALPHA;
  DestAlpha = GL_ONE_MINUS_SRC_ALPHA;
  AlphaCalc = TEX_SOLID;
  std::strcpy(MatName, "__DUMMY_DUMMY__");
  setColour(Ambient, 0.1f, 0.1f, 0.1f);
  setColour(Diffuse, 0.5f, 0.5f, 0.5f);
  setColour(Specular, 0.7f, 0.7f, 0.7f);
  Alpha = 1.0f;
}

void Material::syncTexinfo(const char* path, int mode) {
  TexInfo found;
  const int matched = readTexinfo(path, MatName, &found);
  if (mode == 2 && matched) {
    char ownName[sizeof MatName];
    std::memcpy(ownName, MatName, sizeof ownName);
    static_cast<TexInfo&>(*this) = found;
    std::memcpy(MatName, ownName, sizeof ownName);
  } else if (mode == 1 && !matched) {
    // An installed show may sit in a folder nobody can write to. The
    // material then plays with the values the block would have held; only
    // the hand-editable copy is missing, which is no reason to stop.
    if (platform::inReadOnlyFolder(path)) {
      writeLog("\n PROGRAM: -- Texinfo file %s is in a read-only folder: %s not saved there, its defaults used ",
               path, MatName);
      return;
    }
    // Appending only: what the file already holds is never rewritten, and
    // a block that does not fit leaves no half of it behind.
    int error = 0;
    if (!appendTexinfo(path, *this, &error))
      writeLog("\n PROGRAM: -- Texinfo file %s could not be written (%s): %s not saved there, its defaults used ",
               path, std::strerror(error), MatName);
  }
}

// Opaque means the blend is "source alpha, one minus source alpha" and the
// alpha rule solid or cut-out. Lit, a textured material's colour has alpha
// 1 and a solid picture the material's alpha byte, 255 only for exactly 1
// (a larger value wraps), unless it is a PNG with alpha of its own; an
// untextured one's alpha is clamped to 1. Not cut-outs: filtering leaves
// partial alpha at their edges that passes the alpha test. Not a texture
// copied from a frame: it holds whatever alpha that frame had. Not wire
// frames: llvmpipe draws a line's pixels differently without blending.
bool Material::drawsFullAlpha() const {
  return opaque == 1 && stencil == 0 && Alpha == 1.0f && frameCopy == 0 && pictureAlpha == 0 && WireFrame == 0;
}

void Material::writeTexinfo(FILE* file) const { ::writeTexinfo(file, *this); }

void Material::load() {
  opaque = (SourceAlpha == GL_SRC_ALPHA && DestAlpha == GL_ONE_MINUS_SRC_ALPHA && Alpha >= 1.0f &&
            (AlphaCalc == TEX_SOLID || AlphaCalc == TEX_STENCIL))
               ? 1
               : 0;
  stencil = (opaque == 1 && AlphaCalc == TEX_STENCIL) ? 1 : 0;
  pictureAlpha = 0;
  if (Textured == 0) return;
  if (std::strlen(BaseName) < 4) FATAL("Internal error !");
  if (!isFrameList(BaseName)) {
    BaseBind = loadSingle(BaseName, *this, Repeat, "base");
    textureWidth = g_driver->lastTextureWidth;
    textureHeight = g_driver->lastTextureHeight;
  } else {
    baseAnimated = 1;
    baseFrames = loadFrameList(BaseName, *this, Repeat, &baseFrameCount, &textureWidth, &textureHeight);
    BaseBind = baseFrames[0];
  }
  notePictureAlpha(BaseBind, baseFrames, baseFrameCount);
  if (EnvMapped == 0) return;
  if (EnviName[0] == '\0') std::memcpy(EnviName, BaseName, sizeof EnviName);
  if (std::strlen(EnviName) < 4) FATAL("Internal error !");
  if (!isFrameList(EnviName)) {
    EnviBind = loadSingle(EnviName, *this, 1, "env");  // environment textures always repeat
  } else {
    enviAnimated = 1;
    enviFrames = loadFrameList(EnviName, *this, 1, &enviFrameCount, nullptr, nullptr);
    EnviBind = enviFrames[0];
  }
  notePictureAlpha(EnviBind, enviFrames, enviFrameCount);
}

void Material::notePictureAlpha(unsigned texture, const unsigned* frames, int frameCount) {
  if (g_driver->keepsPictureAlpha(texture)) pictureAlpha = 1;
  for (int i = 0; frames != nullptr && i < frameCount; ++i)
    if (g_driver->keepsPictureAlpha(frames[i])) pictureAlpha = 1;
}

void Material::unload() {
  if (baseAnimated == 0) {
    if (BaseBind != 0) g_driver->releaseTexture(BaseBind);
  } else {
    releaseFrames(&baseFrames, baseFrameCount);
  }
  if (enviAnimated == 0) {
    if (EnviBind != 0) g_driver->releaseTexture(EnviBind);
  } else {
    releaseFrames(&enviFrames, enviFrameCount);
  }
  BaseBind = 0;
  EnviBind = 0;
}

float Material::animationPhase(float time) const {
  if (AnimType == TEX_ANIM_LINEAR) return time * FrameFactor;
  if (AnimType == TEX_ANIM_SINE) return std::sin(time * FrameFactor);
  return 0.0f;
}

void Material::update(float time) {
  if (baseAnimated == 0 && enviAnimated == 0) return;
  const float phase = animationPhase(time);
  if (baseAnimated == 1 && Textured == 1 && baseFrames != nullptr && baseFrameCount > 0)
    BaseBind = frameAt(baseFrames, baseFrameCount, phase);
  if (enviAnimated == 1 && EnvMapped == 1 && enviFrames != nullptr && enviFrameCount > 0)
    EnviBind = frameAt(enviFrames, enviFrameCount, phase);
}

unsigned Material::sortKey(float time) {
  update(time);
  if (BaseBind > 0xFFF) writeLog("\n PROGRAM: -- BaseBind exceed limit (%X) ", BaseBind);
  if (EnviBind > 0xFFF) writeLog("\n PROGRAM: -- EnviBind exceed limit (%X) ", EnviBind);
  unsigned group = 0x3000000;
  if (opaque == 1) group = stencil == 1 ? 0x2000000 : 0x1000000;
  return ((EnviBind << 12) & 0xFFFFFF) | (BaseBind & 0xFFF) | group;
}

int Material::equals(Material* other, float time, float otherTime) {
  if (other == nullptr) return 0;
  if (other == this) return time == otherTime ? 1 : 0;
  update(time);
  other->update(otherTime);
  const Material& o = *other;
  const bool same =
      BaseBind == o.BaseBind && EnviBind == o.EnviBind && Textured == o.Textured && EnvMapped == o.EnvMapped &&
      Repeat == o.Repeat && MipMap == o.MipMap && WireFrame == o.WireFrame && Animated == o.Animated &&
      EnvADD == o.EnvADD && sameTriple(Ambient, o.Ambient) && sameTriple(Diffuse, o.Diffuse) &&
      sameTriple(Specular, o.Specular) && Alpha == o.Alpha && SourceAlpha == o.SourceAlpha &&
      DestAlpha == o.DestAlpha && AlphaCalc == o.AlphaCalc && AnimType == o.AnimType &&
      BaseRotAngle == o.BaseRotAngle && sameTriple(BaseRotAxis, o.BaseRotAxis) &&
      DeltaRotAngle == o.DeltaRotAngle && sameTriple(DeltaRotAxis, o.DeltaRotAxis) &&
      sameTriple(BaseScale, o.BaseScale) && sameTriple(DeltaScale, o.DeltaScale) &&
      sameTriple(BaseTrans, o.BaseTrans) && sameTriple(DeltaTrans, o.DeltaTrans) && FrameFactor == o.FrameFactor;
  return same ? 1 : 0;
}

Material* createPictureMaterial(const char* picture, int repeat, int alphaCalc) {
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  describePictureMaterial(m, picture, repeat, alphaCalc);
  m->load();
  return m;
}

void describePictureMaterial(Material* m, const char* picture, int repeat, int alphaCalc) {
  std::strncpy(m->BaseName, picture, sizeof m->BaseName - 1);
  m->Textured = 1;
  m->Repeat = repeat;
  m->MipMap = 0;
  m->WireFrame = 0;
  m->Animated = 0;
  m->Alpha = 1.0f;
  m->SourceAlpha = GL_SRC_ALPHA;
  m->DestAlpha = GL_ONE_MINUS_SRC_ALPHA;
  m->AlphaCalc = alphaCalc;
}
