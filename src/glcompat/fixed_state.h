// SPDX-License-Identifier: GPL-2.0-or-later
// FixedState: the fixed-function GL state an OpenGL ES 3 context lacks,
// kept as GL 1.x defines it (initial values as GL's). The entry points over
// ES 3 write it; drawing reads it to choose a program and its uniforms.
#pragma once

#include <GL/gl.h>

#include "glcompat/matrix.h"

namespace glcompat {

constexpr int kLights = 8;
constexpr int kTextureUnits = 4;
constexpr int kModelviewDepth = 32;
constexpr int kProjectionDepth = 4;
constexpr int kTextureMatrixDepth = 4;

struct MatrixStack {
  Mat4 entries[kModelviewDepth];
  int depth = 1;  // entries in use; the top is entries[depth - 1]
  int capacity = kModelviewDepth;
  Mat4& top() { return entries[depth - 1]; }
  const Mat4& top() const { return entries[depth - 1]; }
};

struct LightState {
  bool enabled = false;
  float ambient[4] = {0, 0, 0, 1};
  float diffuse[4] = {0, 0, 0, 1};   // light 0: white
  float specular[4] = {0, 0, 0, 1};  // light 0: white
  float position[4] = {0, 0, 1, 0};  // in eye space, as given through the modelview of the time
  float spotDirection[3] = {0, 0, -1};  // in eye space
  float spotExponent = 0.0f;
  float spotCutoff = 180.0f;
  float constantAttenuation = 1.0f, linearAttenuation = 0.0f, quadraticAttenuation = 0.0f;
};

struct MaterialState {
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  float specular[4] = {0, 0, 0, 1};
  float emission[4] = {0, 0, 0, 1};
  float shininess = 0.0f;
};

struct TexGenState {
  bool enabled = false;
  GLenum mode = GL_EYE_LINEAR;
  float objectPlane[4] = {0, 0, 0, 0};
  float eyePlane[4] = {0, 0, 0, 0};  // through the inverse modelview of the time
};

// ARB_texture_env_combine's settings of one unit.
struct CombineState {
  GLenum rgbFunction = GL_MODULATE, alphaFunction = GL_MODULATE;
  GLenum rgbSource[3] = {GL_TEXTURE, 0x8578 /* GL_PREVIOUS */, 0x8576 /* GL_CONSTANT */};
  GLenum alphaSource[3] = {GL_TEXTURE, 0x8578, 0x8576};
  GLenum rgbOperand[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA};
  GLenum alphaOperand[3] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_SRC_ALPHA};
  float rgbScale = 1.0f, alphaScale = 1.0f;
};

struct TextureUnitState {
  bool enabled1D = false, enabled2D = false;
  GLuint bound1D = 0, bound2D = 0;  // the program's texture names
  GLenum envMode = GL_MODULATE;
  float envColor[4] = {0, 0, 0, 0};
  CombineState combine;
  TexGenState gen[4];  // s, t, r, q
  MatrixStack matrix;
  float texCoord[4] = {0, 0, 0, 1};  // the current texture coordinates
};

// One client array as glVertexPointer and its kin describe it.
struct ClientArray {
  bool enabled = false;
  int size = 4;
  GLenum type = GL_FLOAT;
  int stride = 0;
  const void* pointer = nullptr;
};

struct FogState {
  bool enabled = false;
  GLenum mode = GL_EXP;
  float density = 1.0f, start = 0.0f, end = 1.0f;
  float color[4] = {0, 0, 0, 0};
};

struct FixedState {
  FixedState();

  GLenum matrixMode = GL_MODELVIEW;
  MatrixStack modelview, projection;
  int activeTexture = 0, clientActiveTexture = 0;
  TextureUnitState units[kTextureUnits];

  float color[4] = {1, 1, 1, 1};
  float secondaryColor[4] = {0, 0, 0, 1};
  float normal[3] = {0, 0, 1};

  bool lighting = false;
  LightState lights[kLights];
  MaterialState material;  // front and back: the program lights one side
  float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  bool localViewer = false, twoSide = false;
  bool separateSpecular = false;
  bool colorMaterial = false;
  GLenum colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
  bool normalize = false, rescaleNormal = false;
  bool colorSum = false;

  FogState fog;
  bool alphaTest = false;
  GLenum alphaFunction = GL_ALWAYS;
  float alphaReference = 0.0f;
  GLenum shadeModel = GL_SMOOTH;
  GLenum polygonMode = GL_FILL;
  // Culling, kept here too: outlines drawn as lines are culled by hand.
  bool cullFace = false;
  GLenum cullFaceMode = GL_BACK, frontFace = GL_CCW;

  ClientArray vertexArray, normalArray, colorArray, texCoordArrays[kTextureUnits];

  // The stack glMatrixMode selected.
  MatrixStack& currentStack();
};

}  // namespace glcompat
