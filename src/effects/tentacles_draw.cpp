// SPDX-License-Identifier: GPL-2.0-or-later
// Tackles: the tapering four-sided tube drawn over each tentacle's chain.
#include "glcompat/gl_entry.h"

#include <cmath>

#include "effects/fast_math.h"
#include "effects/tentacles.h"

namespace {

void cross(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void emitVertex(const TackleRing& ring, int corner) {
  glNormal3fv(ring.normals[corner]);
  glTexCoord2fv(ring.texCoords[corner]);
  glVertex3fv(ring.corners[corner]);
}

// The four sides between two neighbouring rings, each vertex with its own
// ring's normal and texture coordinates. The rings twist, so a side is not
// flat: drawn as a quad, the GL would split it into two triangles as it
// sees fit, and Mesa's split changes with how full its buffer of
// immediate-mode vertices is, that is with everything drawn since the
// program started. Two triangles of our own, split along the same diagonal
// every time, keep the picture independent of that.
void emitSegment(const TackleRing& previous, const TackleRing& current) {
  for (int side = 0; side < 4; ++side) {
    const int next = (side + 1) % 4;
    emitVertex(previous, side);
    emitVertex(current, side);
    emitVertex(previous, next);
    emitVertex(current, side);
    emitVertex(current, next);
    emitVertex(previous, next);
  }
}

// Ring k shrinks by two thirds of R / n per point, so the tube ends at a
// third of its root radius before the tip collapses.
void drawTube(const float* points, int n, float rootRadius) {
  const float shrink = (rootRadius / static_cast<float>(n)) * 2.0f / 3.0f;
  TackleRing previous, current;
  float direction[3];
  for (int i = 0; i < 3; ++i) direction[i] = points[i] - points[3 + i];
  buildTackleRing(points, rootRadius, direction, 0, &previous);
  glBegin(GL_TRIANGLES);
  for (int k = 1; k < n; ++k) {
    const bool tip = (k == n - 1);
    const float* before = &points[(k - 1) * 3];
    const float* after = tip ? &points[k * 3] : &points[(k + 1) * 3];
    for (int i = 0; i < 3; ++i) direction[i] = before[i] - after[i];
    buildTackleRing(&points[k * 3], rootRadius - static_cast<float>(k) * shrink, direction, tip ? 1 : 0, &current);
    emitSegment(previous, current);
    previous = current;
  }
  glEnd();
}

}  // namespace

void tackleRingFrame(const float d[3], float s1[3], float s2[3]) {
  const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
  const float largest = std::fmax(ax, std::fmax(ay, az));
  const int axis = (largest - ax <= 0.001f) ? 0 : (largest - ay <= 0.001f) ? 1 : 2;
  const int small = (ax < 0.001f) + (ay < 0.001f) + (az < 0.001f);
  if (small < 2) {
    float unitAxis[3] = {0, 0, 0};
    unitAxis[axis] = 1.0f;
    cross(unitAxis, d, s1);
  } else if ((axis == 0 && d[0] > 0.0f) || axis == 1) {
    // Almost along an axis the cross product would vanish: a fixed side.
    s1[0] = 0.0f, s1[1] = 0.0f, s1[2] = -1.0f;
  } else if (axis == 0) {
    s1[0] = 0.0f, s1[1] = 0.0f, s1[2] = 1.0f;
  } else {
    s1[0] = d[2], s1[1] = 0.0f, s1[2] = 0.0f;
  }
  cross(d, s1, s2);
}

void buildTackleRing(const float centre[3], float radius, const float direction[3], int tip, TackleRing* ring) {
  float s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
  if (tip == 0) {
    const float inv = fastInvSqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                  direction[2] * direction[2]);
    const float d[3] = {direction[0] * inv, direction[1] * inv, direction[2] * inv};
    tackleRingFrame(d, s1, s2);
  }
  const float* sides[4] = {s2, s1, s2, s1};
  const float signs[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int k = 0; k < 4; ++k) {
    float* corner = ring->corners[k];
    for (int i = 0; i < 3; ++i) {
      ring->normals[k][i] = signs[k] * sides[k][i];
      corner[i] = centre[i] + signs[k] * radius * sides[k][i];
    }
    // Texture coordinates project the direction from the object origin.
    const float inv = fastInvSqrt(corner[0] * corner[0] + corner[1] * corner[1] + corner[2] * corner[2]);
    ring->texCoords[k][0] = corner[0] * inv;
    ring->texCoords[k][1] = corner[1] * inv;
  }
}

void TackleSet::draw() const {
  glNormal3f(1.0f, 0.0f, 0.0f);
  for (int t = 0; t < tackleCount; ++t) drawTube(tentacles[t].points, segments, tcRingSize);
}
