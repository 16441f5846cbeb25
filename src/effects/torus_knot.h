// SPDX-License-Identifier: GPL-2.0-or-later
// TorusKnot: a tube swept along a closed space curve, either a (p, q)
// torus-knot curve or a plain circle, with an elliptic cross-section that
// twists along the curve and "lumps" that travel along it. The layer sets
// its radii, twist, lump depth and phase every frame and regenerates it; the
// scene draws the arrays with the effect's material and world matrix.
// Lifecycle: createTorusKnot (defaults, no arrays) -> shape fields set ->
// generate (allocates, later reuses the arrays while the counts stay) and
// draw any number of times -> destroyTorusKnot. generate needs no GL, so
// the arrays can be checked without a context.
#pragma once

#include "math/math.h"

constexpr int kKnotCurveCircle = 1;
constexpr int kKnotCurveTorusKnot = 2;

struct TorusKnot {
  float* vertices;   // x, y, z, 1 per vertex
  float* texCoords;  // s, t per vertex
  float* normals;    // x, y, z and one unused float per vertex (16-byte stride)
  unsigned* indices;  // 3 per triangle
  int triangleCount;
  int vertexCount;
  float radius1;   // of the centre curve
  float radius2;   // of the tube
  float rotation;  // phase of the lumps along the curve, radians
  float twist;     // turns of the section per radian of the curve parameter
  int segments;    // rings along the curve, 4..1000
  int sides;       // vertices around the tube, 3..200
  int curveType;   // kKnotCurveCircle or kKnotCurveTorusKnot
  float p, q;      // the knot's winding numbers
  float e;         // aspect of the elliptic section (1: round)
  int lumps;       // bulges around the curve
  float lumpFactor;     // depth of the bulges
  float bumpHeight;     // radial bumps of the circle curve
  float bumpFrequency;  // bumps per turn of the circle curve

  // The centre curve at parameter u (radians).
  Vector3 curvePoint(float u) const;
  // The tube surface at curve parameter u and angle v around the tube.
  Vector3 surfacePoint(float u, float v) const;
  // Rebuilds the four arrays from the fields. A closed curve (integral p
  // and q) shares its first ring as its last; an open one gets an end ring
  // at u = 2 pi. Fatal "Bad value !" for negative radii, segments outside
  // 4..1000 or sides outside 3..200.
  void generate();
  // Draws the mesh with the GL state as it is (material and matrix set by
  // the scene). Fatal "Generate first !" before any generation.
  void draw() const;
  // Frees the arrays; both counts become 0.
  void release();
};

// A knot with the default shape: radii 20 and 7, twist 25, 120 segments,
// 16 sides, a (1, 4) torus knot with a round section and 9 lumps of depth
// 0.666.
TorusKnot* createTorusKnot();
// Releases the arrays and frees the record; null is ignored.
void destroyTorusKnot(TorusKnot* knot);
