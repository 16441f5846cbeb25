// SPDX-License-Identifier: GPL-2.0-or-later
// MetaballField::rebuildSurface: marching cubes over the grid at iso-level
// 1, unshared vertices with their texture coordinates, and flat normals.
#include <cmath>

#include "core/fatal_error.h"
#include "effects/fast_math.h"
#include "effects/metaballs.h"

namespace {

constexpr float kIsoLevel = 1.0f;
constexpr float kSnap = 0.0001f;
constexpr int kFirstCell = 1;   // grid index 0 is never used
constexpr int kLastCell = 30;   // lower corners 1..30: the upper ones reach 31
constexpr int kGridOffset = 16;

// Corner k of a cell, as offsets from its lower corner.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The two corners of each edge.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct Point {
  float x, y, z;
};

// Where the field crosses the iso-level between two corners, snapping to a
// corner that sits on it and falling back to the first corner when the two
// values are equal.
Point crossing(const Point& p1, const Point& p2, float v1, float v2) {
  if (std::fabs(kIsoLevel - v1) < kSnap) return p1;
  if (std::fabs(kIsoLevel - v2) < kSnap) return p2;
  if (std::fabs(v1 - v2) < kSnap) return p1;
  const float mu = (kIsoLevel - v1) / (v2 - v1);
  return {p1.x + mu * (p2.x - p1.x), p1.y + mu * (p2.y - p1.y), p1.z + mu * (p2.z - p1.z)};
}

void appendVertex(MetaballField* f, const Point& p) {
  if (f->vertexCount >= kMetaMaxVertices) FATAL("Internal error !");
  const int n = f->vertexCount;
  float* v = f->vertices + 4 * n;
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
  v[3] = 1.0f;
  // The direction from the centre gives both texture-coordinate sets.
  const float r = fastInvSqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  f->texCoords0[2 * n] = p.x * r;
  f->texCoords0[2 * n + 1] = p.y * r;
  f->texCoords1[2 * n] = p.x * r;
  f->texCoords1[2 * n + 1] = p.z * r;
  f->vertexCount = n + 1;
}

void polygoniseCell(MetaballField* f, int x, int y, int z) {
  Point corner[8];
  float value[8];
  int cubeIndex = 0;
  for (int k = 0; k < 8; ++k) {
    const int gx = x + kCorner[k][0], gy = y + kCorner[k][1], gz = z + kCorner[k][2];
    corner[k] = {float(gx - kGridOffset), float(gy - kGridOffset), float(gz - kGridOffset)};
    value[k] = f->grid[gx][gy][gz];
    if (value[k] < kIsoLevel) cubeIndex |= 1 << k;
  }
  const int mask = kMetaEdgeTable[cubeIndex];
  if (mask == 0) return;
  Point onEdge[12];
  for (int e = 0; e < 12; ++e) {
    if ((mask & (1 << e)) == 0) continue;
    const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
    onEdge[e] = crossing(corner[a], corner[b], value[a], value[b]);
  }
  const int* list = kMetaTriangleTable[cubeIndex];
  for (int i = 0; list[i] != -1; i += 3) {
    appendVertex(f, onEdge[list[i]]);
    appendVertex(f, onEdge[list[i + 1]]);
    appendVertex(f, onEdge[list[i + 2]]);
    f->triangleCount += 1;
  }
}

// One normal per triangle, written to its three vertices.
void flatNormals(MetaballField* f) {
  for (int i = 0; i < f->triangleCount; ++i) {
    const float* a = f->vertices + 12 * i;
    const float* b = a + 4;
    const float* c = a + 8;
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float scale = fastInvSqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& component : n) component *= scale;
    for (int k = 0; k < 3; ++k) {
      float* out = f->normals + 12 * i + 4 * k;
      out[0] = n[0];
      out[1] = n[1];
      out[2] = n[2];
      out[3] = 0.0f;
    }
  }
}

}  // namespace

void MetaballField::rebuildSurface() {
  triangleCount = 0;
  vertexCount = 0;
  for (int z = kFirstCell; z <= kLastCell; ++z)
    for (int y = kFirstCell; y <= kLastCell; ++y)
      for (int x = kFirstCell; x <= kLastCell; ++x) polygoniseCell(this, x, y, z);
  flatNormals(this);
}
