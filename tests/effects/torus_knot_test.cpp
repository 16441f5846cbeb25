// SPDX-License-Identifier: GPL-2.0-or-later
// The torus knot's arrays without GL: counts, closure, normals, shapes and
// the fatal checks.
#include "effects/torus_knot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/alloc_tracker.h"
#include "support/test_support.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// Owns one knot for the length of a test: the destructor destroys it on every way out, including
// the early return of a failed ASSERT. The arrow operator gives access to fields and methods,
// while helpers that need the knot itself take the public k. Do not copy a KnotPtr, because both
// copies would destroy the same knot.
struct KnotPtr {
  KnotPtr() : k(createTorusKnot()) {}
  ~KnotPtr() { destroyTorusKnot(k); }
  TorusKnot* operator->() const { return k; }
  TorusKnot* k;
};

// Vertices are stored four floats apart, with 1 in the fourth. Rings follow one another, so n is
// ring x sides + side: side 2 of ring 3 with 16 sides is vertex 50, whose x is at float 200.
Vector3 vertexAt(const TorusKnot& k, int n) { return {k.vertices[4 * n], k.vertices[4 * n + 1], k.vertices[4 * n + 2]}; }

float distance(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Runs the body under a FatalTrap and returns the message of the FatalExit it throws; control
// reaches the last return only when the body finishes normally. The body is a plain function
// pointer, so a lambda passed here cannot capture and gets its knot through the argument.
std::string fatalOf(void (*body)(TorusKnot*), TorusKnot* k) {
  FatalTrap trap;
  try {
    body(k);
  } catch (const FatalExit& e) {
    return e.message;
  }
  return "";
}

// Creation only sets the shape; the arrays stay null and the vertex count 0 until generate() runs.
TEST(TorusKnot, StartsWithTheDefaultShapeAndNoArrays) {
  KnotPtr k;
  EXPECT_EQ(k->vertices, nullptr);
  EXPECT_EQ(k->indices, nullptr);
  EXPECT_EQ(k->vertexCount, 0);
  EXPECT_FLOAT_EQ(k->radius1, 20.0f);
  EXPECT_FLOAT_EQ(k->radius2, 7.0f);
  EXPECT_FLOAT_EQ(k->twist, 25.0f);
  EXPECT_EQ(k->segments, 120);
  EXPECT_EQ(k->sides, 16);
  EXPECT_EQ(k->curveType, kKnotCurveTorusKnot);
  EXPECT_FLOAT_EQ(k->p, 1.0f);
  EXPECT_FLOAT_EQ(k->q, 4.0f);
  EXPECT_FLOAT_EQ(k->e, 1.0f);
  EXPECT_EQ(k->lumps, 9);
  EXPECT_FLOAT_EQ(k->lumpFactor, 0.666f);
  EXPECT_EQ(k->bumpHeight, 0.0f);
  EXPECT_EQ(k->bumpFrequency, 0.0f);
}

TEST(TorusKnot, CountsOfClosedAndOpenCurves) {
  struct Case {
    int curveType;
    float p, q, bumpFrequency;
    int segments, sides;
    bool closed;
  };
  // A fraction in p or q opens a knot; a circle is opened by a fraction in p or in the bump
  // frequency. The value 3.000001 differs from 3 as a float yet must still count as integral, so
  // the check needs a tolerance.
  const Case cases[] = {
      {kKnotCurveTorusKnot, 2, 3, 0, 120, 16, true},   {kKnotCurveTorusKnot, 1, 4, 0, 4, 3, true},
      {kKnotCurveTorusKnot, 1.5f, 4, 0, 50, 8, false}, {kKnotCurveTorusKnot, 2, 3.5f, 0, 50, 8, false},
      {kKnotCurveTorusKnot, 2, 3.000001f, 0, 10, 5, true}, {kKnotCurveCircle, 1, 4, 0, 30, 6, true},
      {kKnotCurveCircle, 1, 4, 2.5f, 30, 6, false},   {kKnotCurveCircle, 1.5f, 4, 0, 30, 6, false},
      {kKnotCurveTorusKnot, 2, 3, 2.5f, 30, 6, true},  // bump frequency counts for circles only
      {kKnotCurveTorusKnot, 3, 7, 0, 1000, 200, true},
  };
  for (const Case& c : cases) {
    KnotPtr k;
    k->curveType = c.curveType;
    k->p = c.p;
    k->q = c.q;
    k->bumpFrequency = c.bumpFrequency;
    k->segments = c.segments;
    k->sides = c.sides;
    k->generate();
    // A closed curve reuses ring 0 as its end, an open one stores an extra ring. With 50 segments
    // and 8 sides the open curve has 51 x 8 = 408 vertices, but the triangles depend on segments
    // alone: 2 x 50 x 8 = 800.
    const int rings = c.closed ? c.segments : c.segments + 1;
    EXPECT_EQ(k->vertexCount, c.sides * rings) << c.p << " " << c.q << " " << c.segments;
    EXPECT_EQ(k->triangleCount, 2 * c.segments * c.sides);
    unsigned highest = 0;
    for (int i = 0; i < 3 * k->triangleCount; ++i) highest = std::max(highest, k->indices[i]);
    EXPECT_EQ(int(highest), k->vertexCount - 1);  // every ring is used, none beyond
  }
}

// Integral p, q, lumps and twist: the ring at u = 2 pi would repeat ring 0,
// and the last quads are stitched to it.
TEST(TorusKnot, ClosedCurveEndsOnItsFirstRing) {
  KnotPtr k;
  k->p = 2;
  k->q = 3;
  k->twist = 2;
  k->segments = 90;
  k->sides = 12;
  k->generate();
  const float dv = kTwoPi / 12;
  float v = 0;
  for (int j = 0; j < 12; ++j, v += dv) {
    EXPECT_LT(distance(k->surfacePoint(kTwoPi, v), vertexAt(*k.k, j)), 0.01f) << j;
  }
  // Each quad takes six indices and each segment has one quad per side, so this is the first quad
  // of segment 89, the last one.
  const unsigned* lastQuad = k->indices + 6 * (89 * 12);
  EXPECT_EQ(lastQuad[0], 89u * 12);
  EXPECT_EQ(lastQuad[1], 0u);  // b wraps to ring 0
  EXPECT_EQ(lastQuad[2], 1u);
  EXPECT_EQ(lastQuad[5], 89u * 12 + 1);
}

TEST(TorusKnot, OpenCurveGetsAnEndRingAtTwoPi) {
  KnotPtr k;
  // At u = 2 pi the curve has turned by 1.5 x 2 pi = 3 pi, which puts its end on the opposite side
  // of the z axis from its start.
  k->p = 1.5f;
  k->segments = 40;
  k->sides = 6;
  k->generate();
  const float dv = kTwoPi / 6;
  float v = 0;
  for (int j = 0; j < 6; ++j, v += dv) {
    const Vector3 last = vertexAt(*k.k, 40 * 6 + j);
    EXPECT_LT(distance(k->surfacePoint(kTwoPi, v), last), 0.01f);
    EXPECT_GT(distance(last, vertexAt(*k.k, j)), 1.0f);  // the tube does not close
  }
  const unsigned* lastQuad = k->indices + 6 * (39 * 6);
  EXPECT_EQ(lastQuad[1], 40u * 6);  // b on the end ring
}

TEST(TorusKnot, NormalsAreUnitLengthAndPointTheSameWayRoundTheTube) {
  KnotPtr k;
  k->curveType = kKnotCurveCircle;
  k->twist = 0;
  k->lumpFactor = 0;
  k->generate();
  int outward = 0, inward = 0;
  for (int n = 0; n < k->vertexCount; ++n) {
    const float* nn = k->normals + 4 * n;
    EXPECT_NEAR(std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]), 1.0f, 0.005f);
    // Direction from the tube's centre line to the vertex.
    const Vector3 p = vertexAt(*k.k, n);
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    // Subtracts the nearest point of the centre line, a circle of radius 20. Outermost vertex (27,
    // 0, 0) gives (7, 0, 0) and innermost (13, 0, 0) gives (-7, 0, 0).
    const Vector3 fromAxis{p.x - 20 * p.x / r, p.y - 20 * p.y / r, p.z};
    (fromAxis.x * nn[0] + fromAxis.y * nn[1] + fromAxis.z * nn[2] > 0 ? outward : inward) += 1;
  }
  // Either direction is accepted, but a mixture would mean that the normals flip somewhere on the
  // tube.
  EXPECT_TRUE(outward == 0 || inward == 0) << outward << " / " << inward;
}

// A circle in the xy plane: at curve parameter u the section's axes are
// the outward radius and -z, and the twist turns the section by twist x u,
// so vertex j of a ring lies at angle v_j - twist x u around the tube, a
// tube radius from its curve point (v = 0 points down).
TEST(TorusKnot, TheTwistTurnsEveryRingAroundItsCurvePoint) {
  for (float twist : {0.5f, -1.5f, 3.0f}) {
    KnotPtr k;
    k->curveType = kKnotCurveCircle;
    k->twist = twist;
    k->lumpFactor = 0;
    k->segments = 24;
    k->sides = 8;
    k->generate();
    // Only rings 0 to 23 are read; they exist whether or not the curve gets an end ring.
    for (int i = 0; i < 24; ++i) {
      const float u = kTwoPi * float(i) / 24;
      const Vector3 centre = k->curvePoint(u);
      const Vector3 outward{std::cos(u), std::sin(u), 0.0f};
      for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE(testing::Message() << "twist " << twist << " ring " << i << " side " << j);
        const Vector3 p = vertexAt(*k.k, i * 8 + j);
        EXPECT_NEAR(distance(p, centre), 7.0f, 1e-3f);
        // For twist 0.5, ring 12 (u = pi) and side 2 (v = pi / 2) the angle is pi / 2 - pi / 2 =
        // 0, so that vertex lies 7 straight below its curve point.
        const float angle = kTwoPi * float(j) / 8 - twist * u;
        const Vector3 expected{centre.x + 7 * std::sin(angle) * outward.x, centre.y + 7 * std::sin(angle) * outward.y,
                               -7 * std::cos(angle)};
        EXPECT_LT(distance(p, expected), 0.01f);
      }
    }
  }
}

TEST(TorusKnot, NormalsStayUnitOnKnotsWithLumpsAndTwist) {
  for (float e : {1.0f, 2.0f, 0.5f}) {
    KnotPtr k;
    k->p = 2;
    k->q = 5;
    k->e = e;
    k->generate();
    for (int n = 0; n < k->vertexCount; ++n) {
      const float* nn = k->normals + 4 * n;
      // ASSERT leaves at the first bad vertex instead of reporting up to 1920 of them.
      ASSERT_NEAR(std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]), 1.0f, 0.005f) << n;
    }
  }
}

// curvebase 0: a plain torus of the two radii in the xy plane; e widens
// the section in the plane and flattens it across.
TEST(TorusKnot, CircleCurveGivesATorusWithAnEllipticSection) {
  struct Case {
    float e, radialExtent, heightExtent;
  };
  // With e = 2 the tube radius 7 becomes 7 x 2 = 14 in the plane and 7 / 2 = 3.5 in height.
  for (const Case& c : {Case{1, 7, 7}, Case{2, 14, 3.5f}}) {
    KnotPtr k;
    k->curveType = kKnotCurveCircle;
    k->twist = 0;
    k->lumpFactor = 0;
    k->e = c.e;
    // A multiple of four puts vertices exactly at the quarter turns, where both extents peak. With
    // 42 sides the widest vertex would miss 14 by about 0.04, more than the tolerance.
    k->sides = 40;
    k->generate();
    float maxRadial = 0, maxHeight = 0;
    for (int n = 0; n < k->vertexCount; ++n) {
      const Vector3 p = vertexAt(*k.k, n);
      maxRadial = std::max(maxRadial, std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 20));
      maxHeight = std::max(maxHeight, std::fabs(p.z));
    }
    EXPECT_NEAR(maxRadial, c.radialExtent, 0.01f) << c.e;
    EXPECT_NEAR(maxHeight, c.heightExtent, 0.01f) << c.e;
  }
}

TEST(TorusKnot, CurvePointsFollowTheKnotFormula) {
  KnotPtr k;
  k->p = 2;
  k->q = 3;
  for (float u : {0.0f, 0.7f, 2.0f, 5.5f}) {
    // The divisor stays between 1.2 and 3.2, so r is finite for every u. At u = 0 it is 4 / 2.2,
    // about 1.818, giving the point (18.18, 0, 18.18).
    const float r = 4.0f / (2.2f - std::sin(3 * u));
    const Vector3 c = k->curvePoint(u);
    EXPECT_NEAR(c.x, 10 * r * std::cos(2 * u), 1e-4f);
    EXPECT_NEAR(c.y, 10 * r * std::sin(2 * u), 1e-4f);
    EXPECT_NEAR(c.z, 10 * r * std::cos(3 * u), 1e-4f);
  }
  k->curveType = kKnotCurveCircle;
  k->bumpHeight = 0.5f;
  k->bumpFrequency = 4;
  const Vector3 c = k->curvePoint(kTwoPi / 8);  // half a bump: r = 20 x 1.5
  EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y), 30.0f, 1e-3f);
  EXPECT_EQ(c.z, 0.0f);
}

TEST(TorusKnot, TextureRepeatsFourTimesAlongAndTwiceAround) {
  KnotPtr k;
  k->segments = 8;
  k->sides = 4;
  k->generate();
  // Two floats per vertex and four sides put ring 2 at float 16. A quarter of the way along times
  // four repeats is 1; below, a quarter of the way around times two repeats is 0.5.
  EXPECT_FLOAT_EQ(k->texCoords[2 * 4 * 2], 1.0f);      // ring 2 of 8: u = pi / 2
  EXPECT_FLOAT_EQ(k->texCoords[2 * 1 + 1], 0.5f);      // side 1 of 4: v = pi / 2
  EXPECT_FLOAT_EQ(k->vertices[4 * 5 + 3], 1.0f);
}

TEST(TorusKnot, RegenerationReusesArraysWhileTheCountsStay) {
  KnotPtr k;
  k->generate();
  float* vertices = k->vertices;
  const float firstNormal[3] = {k->normals[0], k->normals[1], k->normals[2]};
  k->rotation = 0.0f;
  k->generate();  // the accumulators start from zero again
  EXPECT_EQ(k->vertices, vertices);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(k->normals[i], firstNormal[i]);
  // A new side count changes the array sizes, so the pointer saved above must not be used from
  // here on.
  k->sides = 20;
  k->generate();
  EXPECT_EQ(k->vertexCount, 20 * 120);
  // The destructor of KnotPtr still runs afterwards, so destroying a knot that was already
  // released has to work.
  k->release();
  EXPECT_EQ(k->vertices, nullptr);
  EXPECT_EQ(k->vertexCount, 0);
  EXPECT_EQ(k->triangleCount, 0);
}

TEST(TorusKnot, DestroyGivesEveryBlockBack) {
  const int before = memoryWasted();
  TorusKnot* k = createTorusKnot();
  k->generate();
  // Forces the second generate() to replace the arrays, so the balance below also covers the
  // blocks of the first one.
  k->sides = 30;
  k->generate();
  destroyTorusKnot(k);
  EXPECT_EQ(memoryWasted(), before);
}

TEST(TorusKnot, OutOfRangeShapeIsFatalAtGeneration) {
  struct Case {
    int segments, sides;
    float radius1, radius2;
    const char* message;
  };
  // The rows step just outside each limit: 4 to 1000 segments, 3 to 200 sides, no negative radius.
  // The last two sit on the count limits and must pass, the first of them with both radii zero.
  const Case cases[] = {
      {3, 16, 20, 7, "Bad value !"},     {1001, 16, 20, 7, "Bad value !"}, {120, 2, 20, 7, "Bad value !"},
      {120, 201, 20, 7, "Bad value !"},  {120, 16, -1, 7, "Bad value !"},  {120, 16, 20, -0.1f, "Bad value !"},
      {4, 3, 0, 0, ""},                  {1000, 200, 20, 7, ""},
  };
  for (const Case& c : cases) {
    KnotPtr k;
    k->segments = c.segments;
    k->sides = c.sides;
    k->radius1 = c.radius1;
    k->radius2 = c.radius2;
    EXPECT_EQ(fatalOf([](TorusKnot* t) { t->generate(); }, k.k), c.message) << c.segments << " " << c.sides;
  }
}

// The check has to come before any GL call, since no GL is set up here.
TEST(TorusKnot, DrawBeforeGenerationIsFatal) {
  KnotPtr k;
  EXPECT_EQ(fatalOf([](TorusKnot* t) { t->draw(); }, k.k), "Generate first !");
}

}  // namespace
