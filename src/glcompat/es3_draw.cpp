// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing over ES 3: the program and uniforms of the state, GL 1.x
// primitives turned into what ES draws, immediate-mode and client-array
// geometry copied into buffers.
#define VX_GLCOMPAT_INSIDE
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include "glcompat/es3_state.h"
#include "glcompat/gl_entry.h"
#include "glcompat/shader_source.h"

namespace glcompat {
namespace {

// Turns each fixed-function draw into one ES draw call. Both drawImmediate and drawClientArrays
// start with prepareDraw, which selects the program for the current state, loads its uniforms and
// textures and binds the vertex array object; they then fill the stream buffer, set the attributes
// and hand over to drawConverted. There convert writes an index list into c.indices when ES lacks
// the primitive or outlines are wanted, with WindowOrientation deciding culling and quad splits
// from the vertices in client memory. The program must be current before its uniforms are set, and
// the vertex array object bound before the attributes are.
constexpr GLenum kQuads = 0x0007, kQuadStrip = 0x0008, kPolygon = 0x0009;

void edge(unsigned* out, int* n, unsigned a, unsigned b) {
  out[(*n)++] = a;
  out[(*n)++] = b;
}

// Relies on the GL numbering: GL_TRIANGLES, strip and fan are 4 to 6, and the three modes above
// follow as 7 to 9. Points and lines lie below.
bool isPolygonal(GLenum mode) { return mode >= GL_TRIANGLES && mode <= kPolygon; }

// Where polygons are seen from: their corners' orientation in the window.
// Outlines drawn as lines are culled here (ES culls no lines), and quads
// are split as the desktop's software rasteriser splits them.
// `position` gives a vertex's object coordinates.
class WindowOrientation {
 public:
  // The matrices and cull settings are taken once, here, so an object serves a single draw.
  // `position` may refer to the caller's vertices, which have to outlive it.
  WindowOrientation(const Es3Context& c, std::function<void(unsigned, float[4])> position)
      : cullOn_(c.state.cullFace), position_(std::move(position)) {
    clip_ = multiply(c.state.projection.top(), c.state.modelview.top());
    frontCcw_ = c.state.frontFace == GL_CCW;
    mode_ = c.state.cullFaceMode;
  }
  // The signed area of the triangle in normalized device coordinates
  // (positive: counter-clockwise); 0 when a corner is behind the eye.
  float area(unsigned a, unsigned b, unsigned d) const {
    float p[3][2];
    const unsigned corners[3] = {a, b, d};
    for (int i = 0; i < 3; ++i) {
      float object[4], clip[4];
      position_(corners[i], object);
      transform(clip_, object, clip);
      // Dividing by a w of zero or less would mirror the corner or blow it up, so there is no
      // usable orientation.
      if (clip[3] <= 0.0f) return 0.0f;
      p[i][0] = clip[0] / clip[3];
      p[i][1] = clip[1] / clip[3];
    }
    // The cross product of two sides, which is twice the area: corners (0, 0), (1, 0), (0, 1) give
    // 1, and swapping the last two gives -1. Callers use the sign alone.
    return (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
  }
  bool culled(unsigned a, unsigned b, unsigned d) const {
    if (!cullOn_) return false;
    // Both faces are culled whatever the orientation, so no corner needs transforming.
    if (mode_ == GL_FRONT_AND_BACK) return true;
    const float signedArea = area(a, b, d);
    if (signedArea == 0.0f) return false;  // crossing the eye plane: left to the clipper
    // With GL_CCW fronts and GL_BACK culled, an area of 1 is a front and is kept, and -1 is
    // culled. GL_CW turns both answers round.
    const bool front = frontCcw_ ? signedArea > 0.0f : signedArea < 0.0f;
    return mode_ == GL_BACK ? !front : front;
  }

 private:
  bool cullOn_;
  std::function<void(unsigned, float[4])> position_;
  Mat4 clip_;
  bool frontCcw_ = true;
  GLenum mode_ = GL_BACK;
};

// Adds the triangles of a quad as the desktop's software rasteriser splits
// it, which matters where a quad is not flat (a tentacle's side, a rippled
// surface): flat-shaded from its second corner to its fourth, so that both
// triangles take the last vertex's colour; smooth-shaded along the diagonal
// from the first corner to the third where it turns counter-clockwise in
// the window, from the second to the fourth where it turns clockwise
// (found by comparing pictures of both GLs).
void quadTriangles(unsigned* out, int* n, bool flat, const WindowOrientation& orientation, unsigned a, unsigned b,
                   unsigned c, unsigned d) {
  // Both lists keep the quad's own winding, so ES culls the triangles as it would the quad. In the
  // second list both triangles end in `d`, the vertex ES takes flat colours from; here `c` is a
  // corner, not the context.
  const unsigned fromFirst[6] = {a, b, c, a, c, d};
  const unsigned fromSecond[6] = {a, b, d, b, c, d};
  // The two areas add up to the whole quad's: a counter-clockwise unit square gives 1 + 1 = 2 and
  // is split from its first corner. A sum of 0, as when corners lie behind the eye, takes the
  // other split.
  const bool first = !flat && orientation.area(a, b, c) + orientation.area(a, c, d) > 0.0f;
  for (unsigned v : first ? fromFirst : fromSecond) out[(*n)++] = v;
}

// The ES primitive and index list (over `source`, the vertices' own
// indices) that draw `count` vertices of `mode`; false when ES draws the
// mode as it is and no list is needed.
bool convert(Es3Context& c, GLenum mode, const unsigned* source, int count, const WindowOrientation& culling,
             GLenum* esMode, int* indexCount) {
  // Polygon mode does not touch points and lines, so those modes go through unchanged.
  const bool lines = isPolygonal(mode) && c.state.polygonMode == GL_LINE;
  if (!lines && mode != kQuads && mode != kQuadStrip && mode != kPolygon) {
    *esMode = mode;
    return false;
  }
  // Six indices a vertex cover the worst case, the outlines of a triangle strip, where each vertex
  // after the second adds three edges. drawClientArrays relies on this same figure to place its
  // own list.
  if (!reserveIndices(c, count * 6 + 6)) return false;
  unsigned* out = c.indices;
  int n = 0;
  // Without a source list the vertices are numbered as they come, which is how drawImmediate calls
  // this.
  auto at = [&](int i) { return source != nullptr ? source[i] : static_cast<unsigned>(i); };
  if (!lines) {
    *esMode = GL_TRIANGLES;
    // Incomplete primitives at the end are dropped: 7 vertices of kQuads give one quad. A strip
    // stores its pairs side by side, so vertices 0 to 3 are handed on as corners 0, 1, 3, 2 to go
    // round the outline.
    const bool flat = c.state.shadeModel == GL_FLAT;
    if (mode == kQuads)
      for (int i = 0; i + 3 < count; i += 4) quadTriangles(out, &n, flat, culling, at(i), at(i + 1), at(i + 2), at(i + 3));
    else if (mode == kQuadStrip)
      for (int i = 0; i + 3 < count; i += 2) quadTriangles(out, &n, flat, culling, at(i), at(i + 1), at(i + 3), at(i + 2));
    else
      for (int i = 1; i + 1 < count; ++i) {
        // A fan around the first vertex: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
        out[n++] = at(0);
        out[n++] = at(i);
        out[n++] = at(i + 1);
      }
  } else {
    // Polygon mode GL_LINE: the outline of every polygon.
    *esMode = GL_LINES;
    switch (mode) {
      case GL_TRIANGLES:
        for (int i = 0; i + 2 < count; i += 3) {
          // ES sees only lines from here on, so a culled triangle has to be left out of the list.
          if (culling.culled(at(i), at(i + 1), at(i + 2))) continue;
          edge(out, &n, at(i), at(i + 1));
          edge(out, &n, at(i + 1), at(i + 2));
          edge(out, &n, at(i + 2), at(i));
        }
        break;
      case GL_TRIANGLE_STRIP:
        for (int i = 0; i + 2 < count; ++i) {
          // Every other triangle of a strip runs the other way round.
          if (i % 2 == 0 ? culling.culled(at(i), at(i + 1), at(i + 2)) : culling.culled(at(i + 1), at(i), at(i + 2)))
            continue;
          // Each triangle gives its full outline, so a side shared by two visible neighbours is in
          // the list twice; it is still there when one of them is culled.
          edge(out, &n, at(i), at(i + 1));
          edge(out, &n, at(i + 1), at(i + 2));
          edge(out, &n, at(i + 2), at(i));
        }
        break;
      case GL_TRIANGLE_FAN:
        for (int i = 1; i + 1 < count; ++i) {
          if (culling.culled(at(0), at(i), at(i + 1))) continue;
          edge(out, &n, at(0), at(i));
          edge(out, &n, at(i), at(i + 1));
          edge(out, &n, at(i + 1), at(0));
        }
        break;
      case kQuads:
        for (int i = 0; i + 3 < count; i += 4) {
          // The first three corners speak for the whole quad.
          if (culling.culled(at(i), at(i + 1), at(i + 2))) continue;
          // The remainder closes the outline: the edges are 0-1, 1-2, 2-3 and 3-0.
          for (int k = 0; k < 4; ++k) edge(out, &n, at(i + k), at(i + (k + 1) % 4));
        }
        break;
      case kQuadStrip:
        for (int i = 0; i + 3 < count; i += 2) {
          // The corners run i, i + 1, i + 3, i + 2, so the third one round the outline is i + 3.
          if (culling.culled(at(i), at(i + 1), at(i + 3))) continue;
          edge(out, &n, at(i), at(i + 1));
          edge(out, &n, at(i + 1), at(i + 3));
          edge(out, &n, at(i + 3), at(i + 2));
          edge(out, &n, at(i + 2), at(i));
        }
        break;
      default:  // a polygon
        // Leaving here keeps the list empty, and drawConverted then draws nothing.
        if (count >= 3 && culling.culled(at(0), at(1), at(2))) break;
        for (int i = 0; i < count; ++i) edge(out, &n, at(i), at((i + 1) % count));
        break;
    }
  }
  *indexCount = n;
  // True even for an empty list, which tells a draw culled away from a mode ES can take directly.
  return true;
}

// A negative location stands for a uniform the program does not have, as glGetUniformLocation
// reports it.
void uploadMatrix(const Es3Functions& gl, GLint location, const Mat4& m) {
  if (location >= 0) gl.glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}

void uploadVector(const Es3Functions& gl, GLint location, const float* v) {
  if (location >= 0) gl.glUniform4fv(location, 1, v);
}

// Works on the current program, so prepareDraw calls glUseProgram first. The values are sent again
// for every draw; nothing records which of them changed.
void uploadUniforms(Es3Context& c, const CachedProgram& p) {
  const Es3Functions& gl = c.gl;
  const FixedState& s = c.state;
  uploadMatrix(gl, p.modelview, s.modelview.top());
  uploadMatrix(gl, p.projection, s.projection.top());
  // Deriving this matrix costs more than an upload, so it is done only for programs that read it.
  if (p.normalMatrix >= 0) {
    float normal[9];
    normalMatrix(s.modelview.top(), normal);
    gl.glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
  }
  if (p.textureMatrix >= 0) {
    float matrices[kTextureUnits * 16];
    // The uniform is an array of matrices, so the units are packed one after another, 16 floats
    // each.
    for (int u = 0; u < kTextureUnits; ++u) std::memcpy(matrices + u * 16, s.units[u].matrix.top().m, sizeof(float) * 16);
    gl.glUniformMatrix4fv(p.textureMatrix, kTextureUnits, GL_FALSE, matrices);
  }
  if (p.objectPlane >= 0 || p.eyePlane >= 0) {
    float object[kTextureUnits * 16], eye[kTextureUnits * 16];
    for (int u = 0; u < kTextureUnits; ++u)
      for (int k = 0; k < 4; ++k) {
        // Four planes a unit, one for each coordinate: unit 1, coordinate 2 is vector 1 * 4 + 2 =
        // 6 and starts at float 24.
        std::memcpy(object + (u * 4 + k) * 4, s.units[u].gen[k].objectPlane, sizeof(float) * 4);
        std::memcpy(eye + (u * 4 + k) * 4, s.units[u].gen[k].eyePlane, sizeof(float) * 4);
      }
    if (p.objectPlane >= 0) gl.glUniform4fv(p.objectPlane, kTextureUnits * 4, object);
    if (p.eyePlane >= 0) gl.glUniform4fv(p.eyePlane, kTextureUnits * 4, eye);
  }
  if (p.key.lighting) {
    uploadVector(gl, p.materialAmbient, s.material.ambient);
    uploadVector(gl, p.materialDiffuse, s.material.diffuse);
    uploadVector(gl, p.materialSpecular, s.material.specular);
    uploadVector(gl, p.materialEmission, s.material.emission);
    if (p.shininess >= 0) gl.glUniform1f(p.shininess, s.material.shininess);
    uploadVector(gl, p.lightModelAmbient, s.lightModelAmbient);
    for (int i = 0; i < kLights; ++i) {
      // Lights that are off in the key are skipped, so their current values are not sent.
      if (p.key.lights[i] == LightKind::kOff) continue;
      const LightState& l = s.lights[i];
      const LightUniforms& u = p.lights[i];
      uploadVector(gl, u.ambient, l.ambient);
      uploadVector(gl, u.diffuse, l.diffuse);
      uploadVector(gl, u.specular, l.specular);
      uploadVector(gl, u.position, l.position);
      if (u.spotDirection >= 0) gl.glUniform3fv(u.spotDirection, 1, l.spotDirection);
      if (u.spotExponent >= 0) gl.glUniform1f(u.spotExponent, l.spotExponent);
      // The state holds the cutoff in degrees while the uniform takes its cosine: 60 becomes 0.5
      // and 180 becomes -1.
      if (u.spotCosCutoff >= 0)
        gl.glUniform1f(u.spotCosCutoff, std::cos(l.spotCutoff * 3.14159265358979323846f / 180.0f));
      const float attenuation[3] = {l.constantAttenuation, l.linearAttenuation, l.quadraticAttenuation};
      if (u.attenuation >= 0) gl.glUniform3fv(u.attenuation, 1, attenuation);
    }
  }
  if (p.envColor >= 0 || p.combineScale >= 0) {
    float colors[kTextureUnits * 4], scales[kTextureUnits * 4] = {};
    for (int u = 0; u < kTextureUnits; ++u) {
      std::memcpy(colors + u * 4, s.units[u].envColor, sizeof(float) * 4);
      // Each unit has a vector with the colour scale in x and the alpha scale in y; z and w stay
      // 0.
      scales[u * 4] = s.units[u].combine.rgbScale;
      scales[u * 4 + 1] = s.units[u].combine.alphaScale;
    }
    if (p.envColor >= 0) gl.glUniform4fv(p.envColor, kTextureUnits, colors);
    if (p.combineScale >= 0) gl.glUniform4fv(p.combineScale, kTextureUnits, scales);
  }
  if (p.fogColor >= 0) uploadVector(gl, p.fogColor, s.fog.color);
  if (p.fog >= 0) {
    // One vector carries density, start and end, in that order.
    const float fog[3] = {s.fog.density, s.fog.start, s.fog.end};
    gl.glUniform3fv(p.fog, 1, fog);
  }
  if (p.alphaReference >= 0) gl.glUniform1f(p.alphaReference, s.alphaReference);
}

void bindUnitTextures(Es3Context& c, const ProgramKey& key) {
  for (int u = 0; u < kTextureUnits; ++u) {
    // Target 0 means the program samples nothing from this unit; 1 selects the 2D binding and
    // other values the 1D one.
    if (key.units[u].target == 0) continue;
    const TextureUnitState& unit = c.state.units[u];
    bindEsTexture(c, u, key.units[u].target == 1 ? unit.bound2D : unit.bound1D);
  }
  // Puts the active unit back to the one the state records, whichever unit the binding above ended
  // on.
  c.gl.glActiveTexture(GL_TEXTURE0 + c.state.activeTexture);
}

// Name 0 counts as no texture. Names beyond the end of textureBases have no record and are treated
// as RGBA, which also keeps the index in range.
TextureBase baseOf(const Es3Context& c, GLuint name) {
  if (name == 0) return TextureBase::kNone;
  return name < static_cast<GLuint>(kMaxTextureNames) ? c.textureBases[name] : TextureBase::kRgba;
}

// Draws `esMode` over the attributes as they are set, with or without the
// converted index list.
void drawConverted(Es3Context& c, GLenum mode, const unsigned* source, int count, const WindowOrientation& culling) {
  GLenum esMode = mode;
  int indexCount = 0;
  if (convert(c, mode, source, count, culling, &esMode, &indexCount)) {
    // Every polygon was culled, or there were too few vertices for one.
    if (indexCount == 0) return;
    // The element buffer binding belongs to the vertex array object, so prepareDraw must have
    // bound that before this.
    c.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indexBuffer);
    c.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 4, c.indices, GL_STREAM_DRAW);
    c.gl.glDrawElements(esMode, indexCount, GL_UNSIGNED_INT, nullptr);
  } else if (source != nullptr) {
    c.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indexBuffer);
    // The source indices are already 32-bit, whatever type the application passed, so one index
    // type serves both indexed paths.
    c.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * 4, source, GL_STREAM_DRAW);
    c.gl.glDrawElements(esMode, count, GL_UNSIGNED_INT, nullptr);
  } else {
    // Starts at 0 because this path has no source list and the stream buffer begins with the
    // draw's first vertex.
    c.gl.glDrawArrays(esMode, 0, count);
  }
}

int typeSize(GLenum type) {
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE: return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT: return 2;
    default: return 4;
  }
}

}  // namespace

// The key takes in the bound textures' base formats along with the state. A null program makes
// this return false, and both callers then drop the draw. On success the vertex array object is
// left bound for the attribute calls that follow.
bool prepareDraw(Es3Context& c) {
  UnitTextures textures[kTextureUnits];
  for (int u = 0; u < kTextureUnits; ++u) {
    const TextureUnitState& unit = c.state.units[u];
    textures[u].texture2D = baseOf(c, unit.bound2D);
    textures[u].texture1D = baseOf(c, unit.bound1D);
  }
  const ProgramKey key = makeProgramKey(c.state, textures);
  const CachedProgram* program = c.programs.find(c.gl, key);
  if (program == nullptr) return false;
  c.gl.glUseProgram(program->program);
  uploadUniforms(c, *program);
  bindUnitTextures(c, key);
  c.gl.glBindVertexArray(c.vertexArray);
  return true;
}

void drawImmediate(Es3Context& c, GLenum mode, const ImmediateVertex* vertices, int count) {
  if (count <= 0 || !prepareDraw(c)) return;
  const Es3Functions& gl = c.gl;
  // glVertexAttribPointer records the buffer bound at the time, so the stream buffer is bound
  // before any attribute is set.
  gl.glBindBuffer(GL_ARRAY_BUFFER, c.streamBuffer);
  // New storage for each draw lets the driver keep the old contents for draws still under way
  // instead of waiting for them.
  gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * sizeof(ImmediateVertex), vertices, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(ImmediateVertex);
  auto attribute = [&](int slot, int size, size_t offset) {
    gl.glEnableVertexAttribArray(slot);
    gl.glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attribute(kPositionAttribute, 4, offsetof(ImmediateVertex, position));
  attribute(kNormalAttribute, 3, offsetof(ImmediateVertex, normal));
  attribute(kColorAttribute, 4, offsetof(ImmediateVertex, color));
  attribute(kSecondaryColorAttribute, 4, offsetof(ImmediateVertex, secondary));
  // The units' coordinates lie one after another in the vertex, 16 bytes apart.
  for (int u = 0; u < kTextureUnits; ++u)
    attribute(kTexCoordAttribute + u, 4, offsetof(ImmediateVertex, texCoord) + sizeof(float) * 4 * u);
  // Reads the caller's vertices, not the buffer, since nothing here maps a buffer.
  const WindowOrientation culling(c, [vertices](unsigned i, float out[4]) {
    std::memcpy(out, vertices[i].position, sizeof(float) * 4);
  });
  drawConverted(c, mode, nullptr, count, culling);
}

// glDrawElements and glDrawArrays over client arrays: the vertices the
// draw reaches are copied into the stream buffer, array by array, and the
// attributes without an array take the current values.
void drawClientArrays(Es3Context& c, GLenum mode, int count, GLenum indexType, const void* indices, int first) {
  if (count <= 0 || !c.state.vertexArray.enabled || !prepareDraw(c)) return;
  const Es3Functions& gl = c.gl;
  // The indices as 32-bit values, and the highest one.
  if (!reserveIndices(c, count * 7 + 6)) return;
  // convert writes from the start of c.indices while it reads this list, so the two must not
  // overlap. It reserves count * 6 + 6 again, less than was reserved here, and `source` holds only
  // while that leaves the array in place.
  unsigned* source = c.indices + count * 6 + 6;  // after the room the conversion uses
  unsigned highest = 0;
  for (int i = 0; i < count; ++i) {
    unsigned v;
    if (indices == nullptr)
      v = static_cast<unsigned>(first + i);
    else if (indexType == GL_UNSIGNED_BYTE)
      v = static_cast<const unsigned char*>(indices)[i];
    else if (indexType == GL_UNSIGNED_SHORT)
      v = static_cast<const unsigned short*>(indices)[i];
    else
      v = static_cast<const unsigned*>(indices)[i];
    source[i] = v;
    if (v > highest) highest = v;
  }
  // Everything from vertex 0 to the highest index is copied, so indices keep their values: 2, 5, 3
  // copies six vertices, and glDrawArrays from 10 with 4 vertices copies fourteen.
  const int vertexCount = static_cast<int>(highest) + 1;
  struct Slot {
    const ClientArray* array;
    int attribute;
    const float* current;
  };
  const FixedState& s = c.state;
  // The loops and `offsets` below count these seven entries by number, so an added slot needs
  // those changed too. `current` must point at four floats; the normal is handled apart.
  const Slot slots[] = {
      {&s.vertexArray, kPositionAttribute, nullptr},
      {&s.normalArray, kNormalAttribute, nullptr},
      {&s.colorArray, kColorAttribute, s.color},
      {&s.texCoordArrays[0], kTexCoordAttribute + 0, s.units[0].texCoord},
      {&s.texCoordArrays[1], kTexCoordAttribute + 1, s.units[1].texCoord},
      {&s.texCoordArrays[2], kTexCoordAttribute + 2, s.units[2].texCoord},
      {&s.texCoordArrays[3], kTexCoordAttribute + 3, s.units[3].texCoord},
  };
  size_t offsets[7] = {};
  size_t total = 0;
  for (int i = 0; i < 7; ++i) {
    const ClientArray& a = *slots[i].array;
    if (!a.enabled || a.pointer == nullptr) continue;
    const int element = a.size * typeSize(a.type);
    const int stride = a.stride != 0 ? a.stride : element;
    offsets[i] = total;
    // The last vertex counts only its own element, so nothing is read past the end of the client's
    // array. Parts are rounded up to 16 bytes: three vertices of 12 bytes at stride 32 need 2 * 32
    // + 12 = 76 and take 80.
    total += (static_cast<size_t>(vertexCount - 1) * stride + element + 15) & ~static_cast<size_t>(15);
  }
  gl.glBindBuffer(GL_ARRAY_BUFFER, c.streamBuffer);
  // Allocates the whole size first; the arrays are then copied into their parts.
  gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STREAM_DRAW);
  for (int i = 0; i < 7; ++i) {
    const ClientArray& a = *slots[i].array;
    const int slot = slots[i].attribute;
    // Has to be the same test as in the sizing loop, or an array would be copied to an offset that
    // was not reserved for it.
    if (!a.enabled || a.pointer == nullptr) {
      gl.glDisableVertexAttribArray(slot);
      float value[4] = {0, 0, 0, 1};
      // Only the normal's own components are copied, and w becomes 0 in place of the default 1.
      if (slot == kNormalAttribute) std::memcpy(value, s.normal, sizeof s.normal), value[3] = 0.0f;
      if (slots[i].current != nullptr) std::memcpy(value, slots[i].current, sizeof value);
      gl.glVertexAttrib4fv(slot, value);
      continue;
    }
    const int element = a.size * typeSize(a.type);
    const int stride = a.stride != 0 ? a.stride : element;
    const size_t bytes = static_cast<size_t>(vertexCount - 1) * stride + element;
    gl.glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[i]), static_cast<GLsizeiptr>(bytes), a.pointer);
    gl.glEnableVertexAttribArray(slot);
    // Integer types are normalised, so a colour byte of 255 reaches the shader as 1.0; floats pass
    // as they are. The stride is the client's, since the copy keeps its layout.
    gl.glVertexAttribPointer(slot, a.size, a.type, a.type != GL_FLOAT ? GL_TRUE : GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsets[i]));
  }
  // The secondary colour has no array here: always the current one.
  gl.glDisableVertexAttribArray(kSecondaryColorAttribute);
  gl.glVertexAttrib4fv(kSecondaryColorAttribute, s.secondaryColor);
  const ClientArray& positions = s.vertexArray;
  // Reads positions from the client's memory. When they are not floats every corner comes out as
  // (0, 0, 0, 1), the area is 0, and only GL_FRONT_AND_BACK still culls outlines.
  const WindowOrientation culling(c, [&positions](unsigned i, float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (positions.type != GL_FLOAT) return;
    const int stride = positions.stride != 0 ? positions.stride : positions.size * 4;
    const auto* p = reinterpret_cast<const float*>(static_cast<const unsigned char*>(positions.pointer) +
                                                   static_cast<size_t>(i) * stride);
    // Components the array does not have keep their defaults, z 0 and w 1, as GL fills them in.
    for (int k = 0; k < positions.size && k < 4; ++k) out[k] = p[k];
  });
  drawConverted(c, mode, source, count, culling);
}

}  // namespace glcompat
