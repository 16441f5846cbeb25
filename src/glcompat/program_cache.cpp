// SPDX-License-Identifier: GPL-2.0-or-later
#define VX_GLCOMPAT_INSIDE
#include "glcompat/program_cache.h"

#include <string>

#include "core/log.h"
#include "glcompat/shader_source.h"

namespace glcompat {
namespace {

// Turns a ProgramKey into a linked program and remembers it. find tries the entry used last, then
// the stored hashes, and on a miss generates both shaders, links them, looks up the uniform
// locations and appends an entry. Entries stay in place until release, so a returned pointer keeps
// its meaning until then. The calls need the GL context current. A failed step logs the driver's
// message, frees its object and passes 0 up, which find turns into null.
GLuint compileShader(const Es3Functions& gl, GLenum type, const std::string& source) {
  const GLuint shader = gl.glCreateShader(type);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char info[2048] = {};
    gl.glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    writeLog("\n GLES: a generated shader does not compile: %s\n%s", info, text);
    gl.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint linkProgram(const Es3Functions& gl, const ProgramKey& key) {
  const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, vertexShaderSource(key));
  const GLuint fragment = compileShader(gl, GL_FRAGMENT_SHADER, fragmentShaderSource(key));
  // Both shaders are compiled before this test, so one run logs the errors of both; whichever did
  // compile is freed here.
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) gl.glDeleteShader(vertex);
    if (fragment != 0) gl.glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = gl.glCreateProgram();
  gl.glAttachShader(program, vertex);
  gl.glAttachShader(program, fragment);
  // Bindings take effect at the next link, so they must come before it. Attribute a then has
  // location a in each program, whichever shaders were generated.
  for (int a = 0; a < kAttributeCount; ++a) gl.glBindAttribLocation(program, a, kAttributeNames[a]);
  gl.glLinkProgram(program);
  // An attached shader is only marked for deletion and goes with the program, so no shader names
  // need to be kept.
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  GLint ok = 0;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char info[2048] = {};
    gl.glGetProgramInfoLog(program, sizeof info, nullptr, info);
    writeLog("\n GLES: a generated program does not link: %s", info);
    gl.glDeleteProgram(program);
    return 0;
  }
  return program;
}

void locate(const Es3Functions& gl, CachedProgram* p) {
  const GLuint program = p->program;
  // Gives -1 for a uniform the program does not use; GL ignores a glUniform call on location -1.
  auto at = [&](const std::string& name) { return gl.glGetUniformLocation(program, name.c_str()); };
  p->modelview = at("uModelview");
  p->projection = at("uProjection");
  p->normalMatrix = at("uNormalMatrix");
  p->textureMatrix = at("uTextureMatrix");
  p->objectPlane = at("uObjectPlane");
  p->eyePlane = at("uEyePlane");
  p->materialAmbient = at("uMaterialAmbient");
  p->materialDiffuse = at("uMaterialDiffuse");
  p->materialSpecular = at("uMaterialSpecular");
  p->materialEmission = at("uMaterialEmission");
  p->shininess = at("uShininess");
  p->lightModelAmbient = at("uLightModelAmbient");
  for (int i = 0; i < kLights; ++i) {
    const std::string l = "uLights[" + std::to_string(i) + "].";
    LightUniforms& u = p->lights[i];
    u.ambient = at(l + "ambient");
    u.diffuse = at(l + "diffuse");
    u.specular = at(l + "specular");
    u.position = at(l + "position");
    u.spotDirection = at(l + "spotDirection");
    u.spotExponent = at(l + "spotExponent");
    u.spotCosCutoff = at(l + "spotCosCutoff");
    u.attenuation = at(l + "attenuation");
  }
  p->envColor = at("uEnvColor");
  p->combineScale = at("uCombineScale");
  p->fogColor = at("uFogColor");
  p->fog = at("uFog");
  p->alphaReference = at("uAlphaReference");
  // glUniform1i acts on the program in use, so this one is made current and stays so. Sampler u
  // reads unit u for good, and drawing need not set it again.
  gl.glUseProgram(program);
  for (int u = 0; u < kTextureUnits; ++u) {
    p->textures[u] = at("uTexture" + std::to_string(u));
    if (p->textures[u] >= 0) gl.glUniform1i(p->textures[u], u);
  }
}

}  // namespace

const CachedProgram* ProgramCache::find(const Es3Functions& gl, const ProgramKey& key) {
  // Compares the key before hashing it, so a repeated state costs neither a hash nor a search.
  if (last_ >= 0 && entries_[last_].key == key) return &entries_[last_];
  const uint32_t hash = key.hash();
  // The hash only rules entries out cheaply; the full comparison decides, so two keys with equal
  // hashes still get their own programs.
  for (int i = 0; i < count_; ++i)
    if (hashes_[i] == hash && entries_[i].key == key) {
      last_ = i;
      return &entries_[i];
    }
  // Nothing is evicted. Keys already stored are still found when the cache is full, as the search
  // comes first.
  if (count_ == kCapacity) {
    writeLog("\n GLES: more than %i fixed-function programs; the state is drawn with none", kCapacity);
    return nullptr;
  }
  const GLuint program = linkProgram(gl, key);
  // Counts failed attempts too. A key that fails is not stored, so asking for it again compiles
  // again.
  ++compiled_;
  if (program == 0) return nullptr;
  CachedProgram& entry = entries_[count_];
  entry.key = key;
  entry.program = program;
  locate(gl, &entry);
  hashes_[count_] = hash;
  last_ = count_++;
  return &entry;
}

void ProgramCache::release(const Es3Functions& gl) {
  for (int i = 0; i < count_; ++i) gl.glDeleteProgram(entries_[i].program);
  count_ = 0;
  // Without this reset, the shortcut in find could return an entry whose program is deleted.
  // compiled_ keeps its total.
  last_ = -1;
}

}  // namespace glcompat
