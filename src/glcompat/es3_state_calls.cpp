// SPDX-License-Identifier: GPL-2.0-or-later
// The state-setting entry points over ES 3: enables, matrices, lights,
// materials, fog, texture environments and generation, current vertex
// values, client arrays, and the queries of that state.
#define VX_GLCOMPAT_INSIDE
#include "glcompat/es3_calls.h"

#include <cstring>

namespace glcompat {
namespace {

constexpr GLenum kColorSum = 0x8458, kRescaleNormal = 0x803A, kLightModelColorControl = 0x81F8;
constexpr GLenum kSeparateSpecular = 0x81FA;
constexpr GLenum kCombineRgb = 0x8571, kCombineAlpha = 0x8572, kRgbScale = 0x8573;
constexpr GLenum kSource0Rgb = 0x8580, kSource0Alpha = 0x8588, kOperand0Rgb = 0x8590, kOperand0Alpha = 0x8598;
constexpr GLenum kMaxTextureUnitsArb = 0x84E2;

// Dereferences without a check, so the functions built on it may run only while es3Context() is
// not null. useEs3 sets that pointer before it installs the table that leads here.
Es3Context& ctx() { return *es3Context(); }

// The fixed-function switch `cap` stands for, or null when ES has it.
bool* fixedSwitch(FixedState& s, GLenum cap) {
  // The light names are consecutive, so the distance from GL_LIGHT0 is the index: GL_LIGHT0 + 2
  // gives lights[2]. Names from GL_LIGHT0 + kLights up fall through to the switch and end as null.
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLights) return &s.lights[cap - GL_LIGHT0].enabled;
  // Texture enables and coordinate generation belong to a unit, so the same `cap` gives a
  // different flag after glActiveTexture. With unit 1 active, GL_TEXTURE_GEN_T is
  // units[1].gen[1].enabled.
  TextureUnitState& unit = s.units[s.activeTexture];
  switch (cap) {
    case GL_LIGHTING: return &s.lighting;
    case GL_COLOR_MATERIAL: return &s.colorMaterial;
    case GL_NORMALIZE: return &s.normalize;
    case kRescaleNormal: return &s.rescaleNormal;
    case kColorSum: return &s.colorSum;
    case GL_FOG: return &s.fog.enabled;
    case GL_ALPHA_TEST: return &s.alphaTest;
    case GL_TEXTURE_1D: return &unit.enabled1D;
    case GL_TEXTURE_2D: return &unit.enabled2D;
    case GL_TEXTURE_GEN_S: return &unit.gen[0].enabled;
    case GL_TEXTURE_GEN_T: return &unit.gen[1].enabled;
    case GL_TEXTURE_GEN_R: return &unit.gen[2].enabled;
    case GL_TEXTURE_GEN_Q: return &unit.gen[3].enabled;
    default: return nullptr;
  }
}

// Switches ES has and draws with; the rest (smoothing, dithering, line
// offsets) it lacks or ignores, and so do these calls.
bool esSwitch(GLenum cap) {
  switch (cap) {
    case GL_DEPTH_TEST:
    case GL_BLEND:
    case GL_CULL_FACE:
    case GL_SCISSOR_TEST:
    case GL_STENCIL_TEST:
    case GL_POLYGON_OFFSET_FILL:
    case GL_DITHER: return true;
    default: return false;
  }
}

// The library's own flags are tried first, because ES would answer a name such as GL_LIGHTING with
// GL_INVALID_ENUM. A name that neither list knows is dropped without an error, so callers written
// for the desktop GL leave no stray error behind.
void setSwitch(GLenum cap, bool on) {
  Es3Context& c = ctx();
  if (bool* flag = fixedSwitch(c.state, cap)) {
    *flag = on;
  } else if (esSwitch(cap)) {
    // Culling is done by the driver but also recorded in the state. The two must change together,
    // here and in cullFace and frontFace.
    if (cap == GL_CULL_FACE) c.state.cullFace = on;
    if (on)
      c.gl.glEnable(cap);
    else
      c.gl.glDisable(cap);
  }
}

void enable(GLenum cap) { setSwitch(cap, true); }
void disable(GLenum cap) { setSwitch(cap, false); }

// Uses the same two lookups as setSwitch, so a name that call ignores reads back as GL_FALSE and
// never reaches the driver, which would raise an error for it.
GLboolean isEnabled(GLenum cap) {
  Es3Context& c = ctx();
  if (bool* flag = fixedSwitch(c.state, cap)) return *flag ? GL_TRUE : GL_FALSE;
  return esSwitch(cap) ? c.gl.glIsEnabled(cap) : GL_FALSE;
}

// ------------------------------------------------------------ matrices
void matrixMode(GLenum mode) { ctx().state.matrixMode = mode; }
// Relies on a default-built Mat4 being the identity. Only the top entry of the current stack
// changes; saved entries below it stay as they were.
void loadIdentity() { ctx().state.currentStack().top() = Mat4{}; }
// The new matrix goes on the right of the product, as GL defines it, so the transform given last
// is applied to a vertex first. Translate followed by scale leaves top * T * S: a vertex is
// scaled, then moved. Swapping the arguments would reverse every chain of calls.
void multiplyBy(const Mat4& m) {
  Mat4& top = ctx().state.currentStack().top();
  top = multiply(top, m);
}
// The sixteen floats are copied in the order given, without transposing, so Mat4 holds GL's
// column-major layout. The matrix queries copy them out the same way.
void multMatrixf(const GLfloat* m) {
  Mat4 r;
  std::memcpy(r.m, m, sizeof r.m);
  multiplyBy(r);
}
void translatef(GLfloat x, GLfloat y, GLfloat z) { multiplyBy(translation(x, y, z)); }
void scalef(GLfloat x, GLfloat y, GLfloat z) { multiplyBy(scaling(x, y, z)); }
void rotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) { multiplyBy(rotation(degrees, x, y, z)); }
void ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  multiplyBy(orthographic(l, r, b, t, n, f));
}
void gluPerspectiveOnEs3(GLdouble fovy, GLdouble aspect, GLdouble n, GLdouble f) {
  multiplyBy(perspective(fovy, aspect, n, f));
}
void gluLookAtOnEs3(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                    GLdouble uy, GLdouble uz) {
  multiplyBy(lookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz));
}
// `depth` counts the entries in use, so entries[depth] is the first free one. The copy has to come
// before the increment, because top() moves with the depth. At depth 3 the new entry is entries[3]
// and the depth becomes 4. A full stack records an error and is left unchanged.
void pushMatrix() {
  Es3Context& c = ctx();
  MatrixStack& stack = c.state.currentStack();
  if (stack.depth == stack.capacity) return setError(c, GL_STACK_OVERFLOW);
  stack.entries[stack.depth] = stack.top();
  ++stack.depth;
}
void popMatrix() {
  Es3Context& c = ctx();
  MatrixStack& stack = c.state.currentStack();
  // The bottom entry can't be popped, so the depth stays at 1 or more and top() has a matrix to
  // return.
  if (stack.depth == 1) return setError(c, GL_STACK_UNDERFLOW);
  --stack.depth;
}

// ------------------------------------------------------------ current values
void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  float* color = ctx().state.color;
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}
void color3f(GLfloat r, GLfloat g, GLfloat b) { color4f(r, g, b, 1.0f); }
void color4fv(const GLfloat* v) { color4f(v[0], v[1], v[2], v[3]); }
// The normal is stored at the length it was given; nothing here normalises it.
void normal3f(GLfloat x, GLfloat y, GLfloat z) {
  float* n = ctx().state.normal;
  n[0] = x;
  n[1] = y;
  n[2] = z;
}
void normal3fv(const GLfloat* v) { normal3f(v[0], v[1], v[2]); }
// `unit` is used as an index unchecked: callers pass 0 or a number they have already tested, as
// multiTexCoord does. The fourth coordinate is reset to 1 each time, so no earlier value can carry
// over into a projective lookup.
void texCoordOf(int unit, float s, float t, float r) {
  float* tc = ctx().state.units[unit].texCoord;
  tc[0] = s;
  tc[1] = t;
  tc[2] = r;
  tc[3] = 1.0f;
}
// Plain texture coordinates go to unit 0 whichever unit is active, as GL has it; other units are
// reached through multiTexCoord.
void texCoord2f(GLfloat s, GLfloat t) { texCoordOf(0, s, t, 0.0f); }
void texCoord2fv(const GLfloat* v) { texCoordOf(0, v[0], v[1], 0.0f); }

// ------------------------------------------------------------ lights and materials
void light(GLenum which, GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  if (which < GL_LIGHT0 || which >= GL_LIGHT0 + kLights) return setError(c, GL_INVALID_ENUM);
  LightState& l = c.state.lights[which - GL_LIGHT0];
  // The modelview stack is named directly rather than through currentStack(), so lights are placed
  // by the modelview even while another matrix mode is selected.
  const Mat4& modelview = c.state.modelview.top();
  switch (pname) {
    case GL_AMBIENT: std::memcpy(l.ambient, v, sizeof l.ambient); break;
    case GL_DIFFUSE: std::memcpy(l.diffuse, v, sizeof l.diffuse); break;
    case GL_SPECULAR: std::memcpy(l.specular, v, sizeof l.specular); break;
    // The position is moved to eye space now, with the modelview of this moment; later matrix
    // calls don't move the light. With a modelview that translates by (0, 0, -5), a position of
    // (0, 0, 0, 1) is stored as (0, 0, -5, 1).
    case GL_POSITION: transform(modelview, v, l.position); break;
    case GL_SPOT_DIRECTION: {
      // A fourth component of 0 keeps the translation out of the result, since a direction has no
      // place. Under a translation by (0, 0, -5) the direction (0, 0, -1) stays (0, 0, -1), where
      // a 1 would have turned it into (0, 0, -6).
      const float direction[4] = {v[0], v[1], v[2], 0.0f};
      float eye[4];
      transform(modelview, direction, eye);
      std::memcpy(l.spotDirection, eye, sizeof l.spotDirection);
      break;
    }
    case GL_SPOT_EXPONENT: l.spotExponent = v[0]; break;
    case GL_SPOT_CUTOFF: l.spotCutoff = v[0]; break;
    case GL_CONSTANT_ATTENUATION: l.constantAttenuation = v[0]; break;
    case GL_LINEAR_ATTENUATION: l.linearAttenuation = v[0]; break;
    case GL_QUADRATIC_ATTENUATION: l.quadraticAttenuation = v[0]; break;
    default: setError(c, GL_INVALID_ENUM);
  }
}
void lightfv(GLenum which, GLenum pname, const GLfloat* v) { light(which, pname, v); }
void lightf(GLenum which, GLenum pname, GLfloat value) { light(which, pname, &value); }

void material(GLenum face, GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  // The program lights front faces only (no two-sided lighting): a setting
  // for the back alone changes nothing drawn.
  if (face == GL_BACK) return;
  // GL_FRONT and GL_FRONT_AND_BACK both arrive here and write the one material there is. A call
  // for GL_BACK has already returned, before its `pname` was looked at, so it records no error
  // either.
  MaterialState& m = c.state.material;
  switch (pname) {
    case GL_AMBIENT: std::memcpy(m.ambient, v, sizeof m.ambient); break;
    case GL_DIFFUSE: std::memcpy(m.diffuse, v, sizeof m.diffuse); break;
    case GL_AMBIENT_AND_DIFFUSE:
      std::memcpy(m.ambient, v, sizeof m.ambient);
      std::memcpy(m.diffuse, v, sizeof m.diffuse);
      break;
    case GL_SPECULAR: std::memcpy(m.specular, v, sizeof m.specular); break;
    case GL_EMISSION: std::memcpy(m.emission, v, sizeof m.emission); break;
    case GL_SHININESS: m.shininess = v[0]; break;
    default: setError(c, GL_INVALID_ENUM);
  }
}
void materialfv(GLenum face, GLenum pname, const GLfloat* v) { material(face, pname, v); }
void materialf(GLenum face, GLenum pname, GLfloat value) { material(face, pname, &value); }

void lightModelfv(GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  switch (pname) {
    case GL_LIGHT_MODEL_AMBIENT: std::memcpy(c.state.lightModelAmbient, v, sizeof c.state.lightModelAmbient); break;
    case GL_LIGHT_MODEL_LOCAL_VIEWER: c.state.localViewer = v[0] != 0.0f; break;
    case GL_LIGHT_MODEL_TWO_SIDE: c.state.twoSide = v[0] != 0.0f; break;
    // The enum arrives as a float, so it is compared as one. Floats hold whole numbers exactly up
    // to 2^24, far above these names, so the equality test is exact. Any other value turns the
    // separate specular colour off.
    case kLightModelColorControl: c.state.separateSpecular = v[0] == static_cast<float>(kSeparateSpecular); break;
    default: setError(c, GL_INVALID_ENUM);
  }
}
void lightModeli(GLenum pname, GLint value) {
  // Padded to four floats because the ambient case of lightModelfv copies a whole colour from the
  // pointer.
  const float v[4] = {static_cast<float>(value), 0, 0, 0};
  lightModelfv(pname, v);
}

// ------------------------------------------------------------ fog, alpha test, shading
void fog(GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  FogState& f = c.state.fog;
  switch (pname) {
    // Mode names survive the trip through float unchanged: GL_LINEAR is 0x2601, arrives as 9729.0
    // and converts back to the same number. fogi relies on this when it passes its integer on as a
    // float.
    case GL_FOG_MODE: f.mode = static_cast<GLenum>(v[0]); break;
    case GL_FOG_DENSITY: f.density = v[0]; break;
    case GL_FOG_START: f.start = v[0]; break;
    case GL_FOG_END: f.end = v[0]; break;
    case GL_FOG_COLOR: std::memcpy(f.color, v, sizeof f.color); break;
    default: break;  // GL_FOG_INDEX and the like: nothing drawn depends on them
  }
}
void fogfv(GLenum pname, const GLfloat* v) { fog(pname, v); }
void fogf(GLenum pname, GLfloat value) { fog(pname, &value); }
void fogi(GLenum pname, GLint value) {
  const float v = static_cast<float>(value);
  fog(pname, &v);
}
// Only recorded, since ES 3 has no alpha test to hand it to. The reference is clamped to 0..1 as
// GL requires: -0.5 is kept as 0, 1.5 as 1, and 0.25 as it is. The GL_ALPHA_TEST_REF query returns
// the clamped value.
void alphaFunc(GLenum function, GLclampf reference) {
  FixedState& s = ctx().state;
  s.alphaFunction = function;
  s.alphaReference = reference < 0.0f ? 0.0f : reference > 1.0f ? 1.0f : reference;
}
void shadeModel(GLenum mode) { ctx().state.shadeModel = mode; }
// ES has no polygon mode, so nothing goes to the driver. One mode is kept whatever `face` says,
// and fixedIntegers reports it for both faces.
void polygonMode(GLenum face, GLenum mode) { ctx().state.polygonMode = mode; }
void cullFace(GLenum mode) {
  Es3Context& c = ctx();
  c.state.cullFaceMode = mode;
  c.gl.glCullFace(mode);
}
void frontFace(GLenum mode) {
  Es3Context& c = ctx();
  c.state.frontFace = mode;
  c.gl.glFrontFace(mode);
}

// ------------------------------------------------------------ texture environment and generation
void texEnv(GLenum target, GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  // Calls for other targets are ignored without an error, and leave the unit's state alone.
  if (target != GL_TEXTURE_ENV) return;
  TextureUnitState& unit = c.state.units[c.state.activeTexture];
  CombineState& combine = unit.combine;
  const GLenum value = static_cast<GLenum>(v[0]);
  // The three sources and three operands of a combine function have consecutive names, so the
  // distance from the first is the array index: 0x8581 is kSource0Rgb + 1 and sets rgbSource[1].
  // Names are stored as enums, while the two scales keep v[0] as a float. Everything lands in the
  // active unit, and an unknown `pname` records an error.
  if (pname == GL_TEXTURE_ENV_MODE) unit.envMode = value;
  else if (pname == GL_TEXTURE_ENV_COLOR) std::memcpy(unit.envColor, v, sizeof unit.envColor);
  else if (pname == kCombineRgb) combine.rgbFunction = value;
  else if (pname == kCombineAlpha) combine.alphaFunction = value;
  else if (pname >= kSource0Rgb && pname < kSource0Rgb + 3) combine.rgbSource[pname - kSource0Rgb] = value;
  else if (pname >= kSource0Alpha && pname < kSource0Alpha + 3) combine.alphaSource[pname - kSource0Alpha] = value;
  else if (pname >= kOperand0Rgb && pname < kOperand0Rgb + 3) combine.rgbOperand[pname - kOperand0Rgb] = value;
  else if (pname >= kOperand0Alpha && pname < kOperand0Alpha + 3) combine.alphaOperand[pname - kOperand0Alpha] = value;
  else if (pname == kRgbScale) combine.rgbScale = v[0];
  else if (pname == GL_ALPHA_SCALE) combine.alphaScale = v[0];
  else setError(c, GL_INVALID_ENUM);
}
void texEnvf(GLenum target, GLenum pname, GLfloat value) { texEnv(target, pname, &value); }
void texEnvi(GLenum target, GLenum pname, GLint value) {
  // Padded to four floats because texEnv copies a whole colour when `pname` is
  // GL_TEXTURE_ENV_COLOR.
  const float v[4] = {static_cast<float>(value), 0, 0, 0};
  texEnv(target, pname, v);
}

// GL_S, GL_T, GL_R and GL_Q are consecutive, so GL_R gives gen[2] of the active unit. On a bad
// `coord` the error is recorded here, and callers need only stop on null.
TexGenState* texGenOf(Es3Context& c, GLenum coord) {
  if (coord < GL_S || coord > GL_Q) {
    setError(c, GL_INVALID_ENUM);
    return nullptr;
  }
  return &c.state.units[c.state.activeTexture].gen[coord - GL_S];
}
void texGeni(GLenum coord, GLenum pname, GLint value) {
  Es3Context& c = ctx();
  if (TexGenState* gen = texGenOf(c, coord); gen != nullptr && pname == GL_TEXTURE_GEN_MODE)
    gen->mode = static_cast<GLenum>(value);
}
void texGenfv(GLenum coord, GLenum pname, const GLfloat* v) {
  Es3Context& c = ctx();
  TexGenState* gen = texGenOf(c, coord);
  if (gen == nullptr) return;
  if (pname == GL_OBJECT_PLANE) {
    // The object plane is kept as given, because it is meant for untransformed vertex positions.
    // The modelview has no part in it, unlike the eye plane below.
    std::memcpy(gen->objectPlane, v, sizeof gen->objectPlane);
  } else if (pname == GL_EYE_PLANE) {
    // The plane is kept in eye space: p * M^-1 of the modelview at the time.
    const Mat4 inv = inverse(c.state.modelview.top());
    // The matrix is column-major, so inv.m[col * 4 + row] is one element and each pass multiplies
    // the plane by one column. With a modelview that translates by (0, 0, -5), the plane (0, 0, 1,
    // 0) becomes (0, 0, 1, 5). An object point at z = 0 then has eye z = -5 and still gives -5 + 5
    // = 0.
    for (int col = 0; col < 4; ++col)
      gen->eyePlane[col] = v[0] * inv.m[col * 4] + v[1] * inv.m[col * 4 + 1] + v[2] * inv.m[col * 4 + 2] +
                           v[3] * inv.m[col * 4 + 3];
  } else if (pname == GL_TEXTURE_GEN_MODE) {
    gen->mode = static_cast<GLenum>(v[0]);
  }
}

// ------------------------------------------------------------ client arrays
ClientArray* clientArray(FixedState& s, GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY: return &s.vertexArray;
    case GL_NORMAL_ARRAY: return &s.normalArray;
    case GL_COLOR_ARRAY: return &s.colorArray;
    case GL_TEXTURE_COORD_ARRAY: return &s.texCoordArrays[s.clientActiveTexture];
    default: return nullptr;  // index, edge-flag arrays: never drawn from
  }
}
void enableClientState(GLenum array) {
  if (ClientArray* a = clientArray(ctx().state, array)) a->enabled = true;
}
void disableClientState(GLenum array) {
  if (ClientArray* a = clientArray(ctx().state, array)) a->enabled = false;
}
// Only the description is kept; no vertex data is read or copied here. The memory behind `pointer`
// must therefore stay valid until the draws that use it, and changes made to it before a draw are
// seen by that draw.
void setArray(ClientArray& a, int size, GLenum type, GLsizei stride, const void* pointer) {
  a.size = size;
  a.type = type;
  a.stride = stride;
  a.pointer = pointer;
}
void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  setArray(ctx().state.vertexArray, size, type, stride, p);
}
// glNormalPointer has no size argument because a normal has three components, so the 3 is filled
// in here.
void normalPointer(GLenum type, GLsizei stride, const void* p) { setArray(ctx().state.normalArray, 3, type, stride, p); }
void colorPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  setArray(ctx().state.colorArray, size, type, stride, p);
}
void texCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  FixedState& s = ctx().state;
  setArray(s.texCoordArrays[s.clientActiveTexture], size, type, stride, p);
}

// ------------------------------------------------------------ queries
bool fixedFloats(const FixedState& s, GLenum pname, float* out) {
  switch (pname) {
    case GL_MODELVIEW_MATRIX: std::memcpy(out, s.modelview.top().m, sizeof(float) * 16); return true;
    case GL_PROJECTION_MATRIX: std::memcpy(out, s.projection.top().m, sizeof(float) * 16); return true;
    case GL_TEXTURE_MATRIX: std::memcpy(out, s.units[s.activeTexture].matrix.top().m, sizeof(float) * 16); return true;
    case GL_CURRENT_COLOR: std::memcpy(out, s.color, sizeof(float) * 4); return true;
    case GL_CURRENT_NORMAL: std::memcpy(out, s.normal, sizeof(float) * 3); return true;
    case GL_CURRENT_TEXTURE_COORDS: std::memcpy(out, s.units[s.activeTexture].texCoord, sizeof(float) * 4); return true;
    case GL_FOG_COLOR: std::memcpy(out, s.fog.color, sizeof(float) * 4); return true;
    case GL_FOG_DENSITY: out[0] = s.fog.density; return true;
    case GL_FOG_START: out[0] = s.fog.start; return true;
    case GL_FOG_END: out[0] = s.fog.end; return true;
    case GL_ALPHA_TEST_REF: out[0] = s.alphaReference; return true;
    case GL_LIGHT_MODEL_AMBIENT: std::memcpy(out, s.lightModelAmbient, sizeof(float) * 4); return true;
    default: return false;
  }
}
bool fixedIntegers(const FixedState& s, GLenum pname, GLint* out) {
  switch (pname) {
    // The limits are the library's own constants, not the driver's, because they size the state's
    // arrays. An answer larger than kLights or kTextureUnits would invite calls that light and
    // activeTexture refuse.
    case GL_MAX_LIGHTS: *out = kLights; return true;
    case kMaxTextureUnitsArb: *out = kTextureUnits; return true;
    case GL_MAX_MODELVIEW_STACK_DEPTH: *out = kModelviewDepth; return true;
    case GL_MAX_PROJECTION_STACK_DEPTH: *out = kProjectionDepth; return true;
    case GL_MAX_TEXTURE_STACK_DEPTH: *out = kTextureMatrixDepth; return true;
    case GL_MODELVIEW_STACK_DEPTH: *out = s.modelview.depth; return true;
    case GL_PROJECTION_STACK_DEPTH: *out = s.projection.depth; return true;
    case GL_MATRIX_MODE: *out = static_cast<GLint>(s.matrixMode); return true;
    // The state keeps unit numbers and GL speaks in names, so the base is added back: unit 1 is
    // reported as GL_TEXTURE1. activeTexture does the reverse.
    case GL_ACTIVE_TEXTURE: *out = static_cast<GLint>(GL_TEXTURE0 + s.activeTexture); return true;
    case GL_CLIENT_ACTIVE_TEXTURE: *out = static_cast<GLint>(GL_TEXTURE0 + s.clientActiveTexture); return true;
    case GL_SHADE_MODEL: *out = static_cast<GLint>(s.shadeModel); return true;
    case GL_ALPHA_TEST_FUNC: *out = static_cast<GLint>(s.alphaFunction); return true;
    case GL_FOG_MODE: *out = static_cast<GLint>(s.fog.mode); return true;
    case GL_POLYGON_MODE: out[0] = out[1] = static_cast<GLint>(s.polygonMode); return true;
    // Answers with the name the program bound, from the unit's state. The driver's own binding can
    // differ, since bindEsTexture changes it as the library needs.
    case GL_TEXTURE_BINDING_2D: *out = static_cast<GLint>(s.units[s.activeTexture].bound2D); return true;
    case GL_TEXTURE_BINDING_1D: *out = static_cast<GLint>(s.units[s.activeTexture].bound1D); return true;
    default: return false;
  }
}
void getFloatv(GLenum pname, GLfloat* out) {
  Es3Context& c = ctx();
  // The driver comes last: ES 3 doesn't know the fixed-function names and would record an error
  // for them. Integer state is tried in between, so asking for GL_MATRIX_MODE as a float gives the
  // enum's number.
  if (fixedFloats(c.state, pname, out)) return;
  GLint integer[4];
  if (fixedIntegers(c.state, pname, integer)) {
    out[0] = static_cast<float>(integer[0]);
    return;
  }
  c.gl.glGetFloatv(pname, out);
}
void getIntegerv(GLenum pname, GLint* out) {
  Es3Context& c = ctx();
  if (fixedIntegers(c.state, pname, out)) return;
  c.gl.glGetIntegerv(pname, out);
}
void getDoublev(GLenum pname, GLdouble* out) {
  // Enough room for the largest answer (a matrix).
  float values[16] = {};
  int count = 1;
  if (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX || pname == GL_TEXTURE_MATRIX) count = 16;
  else if (pname == GL_DEPTH_RANGE || pname == GL_POLYGON_MODE) count = 2;
  else if (pname == GL_VIEWPORT || pname == GL_CURRENT_COLOR || pname == GL_FOG_COLOR) count = 4;
  // ES has no query for doubles, so the answer is fetched as floats and widened. It is no more
  // precise than a float.
  getFloatv(pname, values);
  for (int i = 0; i < count; ++i) out[i] = values[i];
}

// ------------------------------------------------------------ immediate mode
void begin(GLenum mode) {
  Es3Context& c = ctx();
  // A second begin is refused before anything changes, so the batch already open keeps its mode
  // and vertices.
  if (c.inBegin) return setError(c, GL_INVALID_OPERATION);
  c.inBegin = true;
  c.primitive = mode;
  // Only the count is reset. The block and its capacity stay, so later batches reuse the memory.
  c.vertexCount = 0;
}
void end() {
  Es3Context& c = ctx();
  if (!c.inBegin) return setError(c, GL_INVALID_OPERATION);
  // Cleared before drawing, so the batch is closed by the time drawImmediate runs. The vertices
  // stay in c.vertices until the next begin starts to overwrite them.
  c.inBegin = false;
  drawImmediate(c, c.primitive, c.vertices, c.vertexCount);
}
void vertex4(float x, float y, float z, float w) {
  Es3Context& c = ctx();
  // Outside begin and end the vertex is ignored. When memory runs out it is dropped, and the batch
  // goes on with the vertices it has.
  if (!c.inBegin || !reserveVertices(c, c.vertexCount + 1)) return;
  const FixedState& s = c.state;
  // Taken only after reserveVertices, which may move the whole array to a larger block; a
  // reference from before that call could point into freed memory.
  ImmediateVertex& v = c.vertices[c.vertexCount++];
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  v.position[3] = w;
  std::memcpy(v.normal, s.normal, sizeof v.normal);
  std::memcpy(v.color, s.color, sizeof v.color);
  std::memcpy(v.secondary, s.secondaryColor, sizeof v.secondary);
  // The coordinates of every unit are copied, enabled or not, so a vertex is complete whatever the
  // enables are when end draws it.
  for (int u = 0; u < kTextureUnits; ++u) std::memcpy(v.texCoord[u], s.units[u].texCoord, sizeof v.texCoord[u]);
}
void vertex2f(GLfloat x, GLfloat y) { vertex4(x, y, 0.0f, 1.0f); }
void vertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex4(x, y, z, 1.0f); }
void vertex3fv(const GLfloat* v) { vertex4(v[0], v[1], v[2], 1.0f); }
void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  drawClientArrays(ctx(), mode, count, type, indices, 0);
}

}  // namespace

// Sets only the entries handled in this file. useEs3 first fills the table with calls that do
// nothing, so this must run after that step or its entries would be overwritten.
void fillStateCalls(EntryPoints& t) {
  t.glEnable = enable;
  t.glDisable = disable;
  t.glIsEnabled = isEnabled;
  t.glMatrixMode = matrixMode;
  t.glLoadIdentity = loadIdentity;
  t.glMultMatrixf = multMatrixf;
  t.glTranslatef = translatef;
  t.glScalef = scalef;
  t.glRotatef = rotatef;
  t.glOrtho = ortho;
  t.gluPerspective = gluPerspectiveOnEs3;
  t.gluLookAt = gluLookAtOnEs3;
  t.glPushMatrix = pushMatrix;
  t.glPopMatrix = popMatrix;
  t.glColor3f = color3f;
  t.glColor4f = color4f;
  t.glColor4fv = color4fv;
  t.glNormal3f = normal3f;
  t.glNormal3fv = normal3fv;
  t.glTexCoord2f = texCoord2f;
  t.glTexCoord2fv = texCoord2fv;
  t.glLightfv = lightfv;
  t.glLightf = lightf;
  t.glMaterialfv = materialfv;
  t.glMaterialf = materialf;
  t.glLightModelfv = lightModelfv;
  t.glLightModeli = lightModeli;
  t.glFogfv = fogfv;
  t.glFogf = fogf;
  t.glFogi = fogi;
  t.glAlphaFunc = alphaFunc;
  t.glShadeModel = shadeModel;
  t.glPolygonMode = polygonMode;
  t.glCullFace = cullFace;
  t.glFrontFace = frontFace;
  t.glTexEnvf = texEnvf;
  t.glTexEnvi = texEnvi;
  t.glTexGeni = texGeni;
  t.glTexGenfv = texGenfv;
  t.glEnableClientState = enableClientState;
  t.glDisableClientState = disableClientState;
  t.glVertexPointer = vertexPointer;
  t.glNormalPointer = normalPointer;
  t.glColorPointer = colorPointer;
  t.glTexCoordPointer = texCoordPointer;
  t.glGetFloatv = getFloatv;
  t.glGetIntegerv = getIntegerv;
  t.glGetDoublev = getDoublev;
  t.glBegin = begin;
  t.glEnd = end;
  t.glVertex2f = vertex2f;
  t.glVertex3f = vertex3f;
  t.glVertex3fv = vertex3fv;
  t.glDrawElements = drawElements;
}

void multiTexCoord(GLenum unit, float s, float t, float r) {
  // The subtraction is unsigned, and the cast turns a name below GL_TEXTURE0 into a negative
  // index: GL_TEXTURE0 - 1 gives -1. The range test then catches both ends. A bad unit is ignored
  // without an error, unlike in activeTexture.
  const int index = static_cast<int>(unit - GL_TEXTURE0);
  if (index >= 0 && index < kTextureUnits) texCoordOf(index, s, t, r);
}

// Sets red, green and blue only. The fourth component keeps its value, and vertex4 copies it along
// with the others.
void secondaryColor(float r, float g, float b) {
  float* color = ctx().state.secondaryColor;
  color[0] = r;
  color[1] = g;
  color[2] = b;
}

}  // namespace glcompat
