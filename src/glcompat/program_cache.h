// SPDX-License-Identifier: GPL-2.0-or-later
// ProgramCache: the linked GLSL ES programs by key, with the uniform
// locations drawing sets. A program is compiled the first time its key is
// drawn with and kept until the context goes; compiled() counts the
// compilations, so that a run can show that a second pass compiles none.
#pragma once

#include "glcompat/es3_functions.h"
#include "glcompat/program_key.h"

namespace glcompat {

struct LightUniforms {
  GLint ambient, diffuse, specular, position, spotDirection, spotExponent, spotCosCutoff, attenuation;
};

struct CachedProgram {
  ProgramKey key;
  GLuint program = 0;
  GLint modelview, projection, normalMatrix, textureMatrix, objectPlane, eyePlane;
  GLint materialAmbient, materialDiffuse, materialSpecular, materialEmission, shininess, lightModelAmbient;
  LightUniforms lights[kLights];
  GLint envColor, combineScale, fogColor, fog, alphaReference;
  GLint textures[kTextureUnits];
};

class ProgramCache {
 public:
  static constexpr int kCapacity = 256;
  // The program of `key`, made when there is none yet; null (and the log
  // told) when it does not compile or the cache is full.
  const CachedProgram* find(const Es3Functions& gl, const ProgramKey& key);
  void release(const Es3Functions& gl);
  int compiled() const { return compiled_; }
  int size() const { return count_; }

 private:
  CachedProgram entries_[kCapacity];
  uint32_t hashes_[kCapacity] = {};
  int count_ = 0;
  int compiled_ = 0;
  int last_ = -1;  // the entry found last: most draws repeat the one before
};

}  // namespace glcompat
