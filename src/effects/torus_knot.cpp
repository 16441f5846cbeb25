// SPDX-License-Identifier: GPL-2.0-or-later
// TorusKnot: creation, the curve and the tube surface, and generation of
// the arrays.
#include "effects/torus_knot.h"

#include <cmath>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/fast_math.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// The step to the second curve point that gives the tangent: 2 pi / 10000.
constexpr float kTangentStep = 0.00062831852f;
constexpr float kClosedTolerance = 0.00001f;

Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of length 0 stays as it is.
Vector3 unit(const Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return v;
  return {v.x / length, v.y / length, v.z / length};
}

bool nearlyIntegral(float x) { return std::fabs(x - std::trunc(x)) <= kClosedTolerance; }

// Everything about one ring that does not depend on the angle around the
// tube: the curve point, the section's two axes, its radius and its twist.
// Hoisting it out of the inner loop is what makes a 1000 x 200 knot cheap.
struct Ring {
  Vector3 centre;
  Vector3 w, n;  // section axes: in the curve's plane of motion, and across it
  float radius;  // of the tube here, with the lump
  float cosTwist, sinTwist;
};

Ring ringAt(const TorusKnot& k, float u) {
  Ring r;
  const Vector3 a = k.curvePoint(u);
  const Vector3 b = k.curvePoint(u + kTangentStep);
  const Vector3 t = sub(b, a);
  const Vector3 m = add(b, a);
  r.centre = a;
  r.n = unit(cross(t, m));
  r.w = unit(cross(r.n, t));
  r.radius = k.radius2 * (1.0f + k.lumpFactor * (0.5f - 0.5f * std::cos((u + k.rotation) * float(k.lumps))));
  const float theta = u * k.twist;
  r.cosTwist = std::cos(theta);
  r.sinTwist = std::sin(theta);
  return r;
}

// The elliptic section, twisted, around the ring's centre.
Vector3 pointOnRing(const Ring& r, float e, float sinV, float cosV) {
  const float a = r.radius * e * sinV;
  const float b = r.radius * cosV / e;
  const float x = a * r.cosTwist - b * r.sinTwist;
  const float y = b * r.cosTwist + a * r.sinTwist;
  return {r.centre.x + x * r.w.x + y * r.n.x, r.centre.y + x * r.w.y + y * r.n.y,
          r.centre.z + x * r.w.z + y * r.n.z};
}

// Keeps the arrays when the counts are unchanged (only the normal
// accumulators are cleared); otherwise replaces them with zero-filled ones.
void prepareArrays(TorusKnot* k, int vertexCount, int triangleCount) {
  if (k->vertices != nullptr && vertexCount == k->vertexCount && triangleCount == k->triangleCount) {
    std::memset(k->normals, 0, sizeof(float) * 4 * size_t(vertexCount));
    return;
  }
  k->release();
  k->vertices = static_cast<float*>(TRACKED_MALLOC(int(sizeof(float)) * 4 * vertexCount));
  k->texCoords = static_cast<float*>(TRACKED_MALLOC(int(sizeof(float)) * 2 * vertexCount));
  k->normals = static_cast<float*>(TRACKED_MALLOC(int(sizeof(float)) * 4 * vertexCount));
  k->indices = static_cast<unsigned*>(TRACKED_MALLOC(int(sizeof(unsigned)) * 3 * triangleCount));
  k->vertexCount = vertexCount;
  k->triangleCount = triangleCount;
}

// The rings of vertices, u and v accumulated step by step in single
// precision. A closed curve stores no last ring: it would repeat ring 0.
void fillVertices(TorusKnot* k, bool closed) {
  const float du = kTwoPi / float(k->segments);
  const float dv = kTwoPi / float(k->sides);
  float sinV[200], cosV[200], texT[200];
  float v = 0.0f;
  for (int j = 0; j < k->sides; ++j) {
    sinV[j] = std::sin(v);
    cosV[j] = std::cos(v);
    texT[j] = v * 2.0f / kTwoPi;
    v += dv;
  }
  float u = 0.0f;
  int n = 0;
  for (int i = 0; i <= k->segments; ++i) {
    if (closed && i == k->segments) break;
    const Ring ring = ringAt(*k, u);
    const float texS = u * 4.0f / kTwoPi;
    for (int j = 0; j < k->sides; ++j, ++n) {
      const Vector3 s = pointOnRing(ring, k->e, sinV[j], cosV[j]);
      float* out = k->vertices + 4 * n;
      out[0] = s.x;
      out[1] = s.y;
      out[2] = s.z;
      out[3] = 1.0f;
      k->texCoords[2 * n] = texS;
      k->texCoords[2 * n + 1] = texT[j];
    }
    u += du;
  }
}

Vector3 faceNormal(const TorusKnot& k, unsigned i0, unsigned i1, unsigned i2) {
  const float* p0 = k.vertices + 4 * i0;
  const float* p1 = k.vertices + 4 * i1;
  const float* p2 = k.vertices + 4 * i2;
  return cross({p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]}, {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]});
}

void accumulate(float* normals, unsigned i, const Vector3& n) {
  float* out = normals + 4 * i;
  out[0] += n.x;
  out[1] += n.y;
  out[2] += n.z;
}

// Two triangles per quad; the last ring of a closed curve wraps to ring 0,
// the last side of every ring to its first. Each face's unnormalised normal
// (P0 - P2) x (P1 - P2) is added to its three corners; the two faces of a
// quad share a and c, which take their sum in one step (the accumulation
// is most of the cost of a large knot).
void fillTriangles(TorusKnot* k, bool closed) {
  const int sides = k->sides;
  for (int i = 0; i < k->segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      const unsigned a = unsigned(i * sides + j);
      const unsigned b = (closed && i == k->segments - 1) ? unsigned(j) : a + unsigned(sides);
      const unsigned d = (j == sides - 1) ? unsigned(i * sides) : a + 1;
      const unsigned c = d - a + b;
      unsigned* t = k->indices + 6 * (i * sides + j);
      t[0] = a, t[1] = b, t[2] = c;
      t[3] = a, t[4] = c, t[5] = d;
      const Vector3 n1 = faceNormal(*k, a, b, c);
      const Vector3 n2 = faceNormal(*k, a, c, d);
      const Vector3 both = add(n1, n2);
      accumulate(k->normals, a, both);
      accumulate(k->normals, b, n1);
      accumulate(k->normals, c, both);
      accumulate(k->normals, d, n2);
    }
  }
}

void normaliseNormals(TorusKnot* k) {
  for (int i = 0; i < k->vertexCount; ++i) {
    float* n = k->normals + 4 * i;
    const float scale = fastInvSqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    n[0] *= scale;
    n[1] *= scale;
    n[2] *= scale;
  }
}

}  // namespace

TorusKnot* createTorusKnot() {
  TorusKnot* k = TRACKED_NEW(TorusKnot);
  if (k == nullptr) FATAL("Null pointer !");
  k->radius1 = 20.0f;
  k->radius2 = 7.0f;
  k->rotation = 0.0f;
  k->twist = 25.0f;
  k->segments = 120;
  k->sides = 16;
  k->curveType = kKnotCurveTorusKnot;
  k->p = 1.0f;
  k->q = 4.0f;
  k->e = 1.0f;
  k->lumps = 9;
  k->lumpFactor = 0.666f;
  k->bumpHeight = 0.0f;
  k->bumpFrequency = 0.0f;
  return k;
}

void destroyTorusKnot(TorusKnot* knot) {
  if (knot == nullptr) return;
  knot->release();
  trackedDelete(knot);
}

void TorusKnot::release() {
  if (vertices != nullptr) TRACKED_FREE(vertices);
  if (texCoords != nullptr) TRACKED_FREE(texCoords);
  if (normals != nullptr) TRACKED_FREE(normals);
  if (indices != nullptr) TRACKED_FREE(indices);
  vertices = texCoords = normals = nullptr;
  indices = nullptr;
  vertexCount = 0;
  triangleCount = 0;
}

Vector3 TorusKnot::curvePoint(float u) const {
  if (curveType == kKnotCurveTorusKnot) {
    const float r = 4.0f / (2.2f - std::sin(q * u));
    const float s = radius1 * 0.5f * r;
    return {s * std::cos(p * u), s * std::sin(p * u), s * std::cos(q * u)};
  }
  const float r = radius1 * (1.0f + bumpHeight * (0.5f - 0.5f * std::cos(bumpFrequency * u)));
  return {r * std::cos(u), r * std::sin(u), 0.0f};
}

Vector3 TorusKnot::surfacePoint(float u, float v) const {
  return pointOnRing(ringAt(*this, u), e, std::sin(v), std::cos(v));
}

void TorusKnot::generate() {
  if (!(radius1 >= 0.0f) || !(radius2 >= 0.0f) || segments < 4 || segments > 1000 || sides < 3 || sides > 200)
    FATAL("Bad value !");
  bool closed = nearlyIntegral(p) && nearlyIntegral(q);
  if (curveType == kKnotCurveCircle && !nearlyIntegral(bumpFrequency)) closed = false;
  const int rings = closed ? segments : segments + 1;
  prepareArrays(this, sides * rings, 2 * segments * sides);
  fillVertices(this, closed);
  fillTriangles(this, closed);
  normaliseNormals(this);
}
