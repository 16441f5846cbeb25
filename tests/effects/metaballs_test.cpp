// SPDX-License-Identifier: GPL-2.0-or-later
// The metaball field without GL: the ball patterns, the field on the grid,
// the marching-cubes surface and the fatal checks.
#include "effects/metaballs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "effects/music_levels.h"
#include "math/math.h"
#include "support/test_support.h"

namespace {

struct FieldPtr {
  explicit FieldPtr(int balls) : f(createMetaballField(balls)) {}
  ~FieldPtr() { destroyMetaballField(f); }
  MetaballField* operator->() const { return f; }
  MetaballField* f;
};

void setBall(MetaballField* f, int i, float x, float y, float z, float w) {
  f->balls[4 * i] = x;
  f->balls[4 * i + 1] = y;
  f->balls[4 * i + 2] = z;
  f->balls[4 * i + 3] = w;
}

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::string fatalOf(void (*body)()) {
  FatalTrap trap;
  try {
    body();
  } catch (const FatalExit& e) {
    return e.message;
  }
  return "";
}

void expectBall(const MetaballField* f, int i, const Vector3& p, float w) {
  EXPECT_NEAR(f->balls[4 * i], p.x, 1e-4f) << "ball " << i;
  EXPECT_NEAR(f->balls[4 * i + 1], p.y, 1e-4f) << "ball " << i;
  EXPECT_NEAR(f->balls[4 * i + 2], p.z, 1e-4f) << "ball " << i;
  EXPECT_NEAR(f->balls[4 * i + 3], w, 1e-5f) << "ball " << i;
}

TEST(Metaballs, CreationSetsUpStorageAndTheIdentityIndexList) {
  FieldPtr f(3);
  EXPECT_EQ(f->ballCount, 3);
  EXPECT_EQ(f->dirty, 1);
  EXPECT_EQ(f->triangleCount, 0);
  EXPECT_EQ(f->vertexCount, 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f->balls[i], 0.0f);
  for (const void* array : {static_cast<const void*>(f->vertices), static_cast<const void*>(f->texCoords0),
                            static_cast<const void*>(f->texCoords1), static_cast<const void*>(f->indices),
                            static_cast<const void*>(f->normals)})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % 16, 0u);
  for (int i : {0, 1, 2, 500, 71999}) EXPECT_EQ(f->indices[i], unsigned(i));
}

TEST(Metaballs, DestroyGivesEveryBlockBack) {
  const int before = memoryWasted();
  MetaballField* f = createMetaballField(8);
  f->placeBalls(10, 0.5f, 0.5f);
  f->evaluate();
  f->rebuildSurface();
  destroyMetaballField(f);
  EXPECT_EQ(memoryWasted(), before);
}

TEST(Metaballs, CountLimitsAreFatal) {
  EXPECT_EQ(fatalOf([] { destroyMetaballField(createMetaballField(16)); }), "");
  EXPECT_EQ(fatalOf([] { destroyMetaballField(createMetaballField(17)); }), "Too many balls !");
  // Up to 16 may be made, but only 1..8 have a pattern to move on.
  EXPECT_EQ(fatalOf([] {
              FieldPtr f(9);
              f->placeBalls(0, 0.5f, 0.5f);
            }),
            "Bad value !");
}

// The field: full strength inside a ball's radius, strength / distance
// outside; grid index k stands for k - 16, element [x][y][z].
TEST(Metaballs, EvaluateSumsTheBallsOnTheGrid) {
  FieldPtr f(2);
  setBall(f.f, 0, 3, -2, 5, 2.0f);
  setBall(f.f, 1, -10, -10, -10, 1.0f);
  f->dirty = 0;
  f->evaluate();
  EXPECT_EQ(f->dirty, 1);
  // Ball 0's own grid point: inside it (full strength), 13, 8, 15 from ball 1.
  EXPECT_NEAR(f->grid[19][14][21], 2.0f + 1.0f / std::sqrt(458.0f), 2e-3f);
  // (8, -4, 8): 5, 2, 3 from ball 0 and 18, 6, 18 from ball 1.
  EXPECT_NEAR(f->grid[24][12][24], 2.0f / std::sqrt(38.0f) + 1.0f / std::sqrt(684.0f), 2e-3f);
  // The origin: 3, 2, 5 from ball 0 and 10, 10, 10 from ball 1.
  EXPECT_NEAR(f->grid[16][16][16], 2.0f / std::sqrt(38.0f) + 1.0f / std::sqrt(300.0f), 2e-3f);
  // (-10, -10, -10): inside ball 1.
  EXPECT_NEAR(f->grid[6][6][6], 1.0f + 2.0f / std::sqrt(458.0f), 2e-3f);
}

TEST(Metaballs, AWeakBallMakesNoSurface) {
  FieldPtr f(1);
  setBall(f.f, 0, 0, 0, 0, 0.95f);
  f->evaluate();
  f->rebuildSurface();
  EXPECT_EQ(f->triangleCount, 0);
  EXPECT_EQ(f->vertexCount, 0);
}

// A ball of strength w falls to the iso-level 1 at distance w. Each vertex
// is interpolated between a grid point inside (value w, flat) and one
// outside, a unit apart, so it lies within one unit of that sphere (2.79 on
// the axes, where 2.1 at distance 2 meets 0.7 at distance 3); on average
// it is close.
TEST(Metaballs, ASingleBallMakesASphereOfItsStrength) {
  FieldPtr f(1);
  setBall(f.f, 0, 0, 0, 0, 2.1f);
  f->evaluate();
  f->rebuildSurface();
  ASSERT_GT(f->triangleCount, 20);
  EXPECT_EQ(f->vertexCount, 3 * f->triangleCount);
  float meanRadius = 0;
  for (int i = 0; i < f->vertexCount; ++i) {
    const float* v = f->vertices + 4 * i;
    const float r = length3(v);
    EXPECT_NEAR(r, 2.1f, 0.7f) << i;
    EXPECT_EQ(v[3], 1.0f);
    meanRadius += r / f->vertexCount;
    EXPECT_NEAR(f->texCoords0[2 * i], v[0] / r, 2e-3f);
    EXPECT_NEAR(f->texCoords0[2 * i + 1], v[1] / r, 2e-3f);
    EXPECT_NEAR(f->texCoords1[2 * i], v[0] / r, 2e-3f);
    EXPECT_NEAR(f->texCoords1[2 * i + 1], v[2] / r, 2e-3f);
  }
  EXPECT_NEAR(meanRadius, 2.1f, 0.3f);
}

// One normal per triangle on all three corners, unit length (degenerate
// slivers give zero) and facing away from the blob.
TEST(Metaballs, FlatNormalsFaceOutwards) {
  FieldPtr f(1);
  setBall(f.f, 0, 0.3f, -0.2f, 0.1f, 2.6f);
  f->evaluate();
  f->rebuildSurface();
  ASSERT_GT(f->triangleCount, 0);
  int facing = 0;
  for (int t = 0; t < f->triangleCount; ++t) {
    const float* n = f->normals + 12 * t;
    for (int k = 1; k < 3; ++k)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(n[4 * k + c], n[c]);
    EXPECT_EQ(n[3], 0.0f);
    const float length = length3(n);
    if (length == 0.0f) continue;
    EXPECT_NEAR(length, 1.0f, 0.005f);
    const float* v = f->vertices + 12 * t;
    const float centroid[3] = {(v[0] + v[4] + v[8]) / 3 - 0.3f, (v[1] + v[5] + v[9]) / 3 + 0.2f,
                               (v[2] + v[6] + v[10]) / 3 - 0.1f};
    if (centroid[0] * n[0] + centroid[1] * n[1] + centroid[2] * n[2] > 0) ++facing;
  }
  EXPECT_EQ(facing, f->triangleCount);
}

TEST(Metaballs, DistantBallsMakeSeparateShells) {
  FieldPtr f(2);
  setBall(f.f, 0, -8, 0, 0, 2.1f);
  setBall(f.f, 1, 8, 0, 0, 2.1f);
  f->evaluate();
  f->rebuildSurface();
  int left = 0, right = 0;
  for (int i = 0; i < f->vertexCount; ++i) {
    const float* v = f->vertices + 4 * i;
    const float centre = v[0] < 0 ? -8.0f : 8.0f;
    const float d[3] = {v[0] - centre, v[1], v[2]};
    EXPECT_LT(length3(d), 3.1f) << i;  // on one of the two spheres (each swollen a little by the other)
    EXPECT_GT(std::fabs(v[0]), 4.0f) << i;  // nothing in between
    (v[0] < 0 ? left : right) += 1;
  }
  EXPECT_GT(left, 30);
  EXPECT_GT(right, 30);
}

TEST(Metaballs, SurfaceNeverLeavesTheInnerCells) {
  FieldPtr f(8);
  for (float t : {0.0f, 150.0f, 400.0f}) {
    f->placeBalls(t, 0.7f, 0.7f);
    f->evaluate();
    f->rebuildSurface();
    ASSERT_GT(f->triangleCount, 0);
    for (int i = 0; i < f->vertexCount; ++i)
      for (int c = 0; c < 3; ++c) ASSERT_LE(std::fabs(f->vertices[4 * i + c]), 15.0f);
  }
  // A big ball in a corner is cut off at the last cells instead.
  FieldPtr corner(1);
  setBall(corner.f, 0, 14, 14, 14, 6.0f);
  corner->evaluate();
  corner->rebuildSurface();
  ASSERT_GT(corner->triangleCount, 0);
  for (int i = 0; i < corner->vertexCount; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_LE(std::fabs(corner->vertices[4 * i + c]), 15.0f);
}

// Every pattern at t = 123 (phi = 123 / 66, s = sin phi = 0.957428) with the
// left level 0.4 and the right 0.6, worked out from the patterns apart from
// the code: strengths (4R + 1) x 0.7 = 2.38, (4L + 1) x 0.7 = 1.82, the
// middle ball of three (4 x 0.5 + 1) x 0.7 = 2.1, the hub of the ring
// (2R + 1) x 0.7 = 1.54 and its outer balls (3L + 1) x 0.7 x 0.7 = 1.078.
// The turned balls keep their distance from the centre (10.3923 =
// |(6, 6, 6)|, 8.4853 = |(6, 0, 6)|, 11.3137 = |(8, 0, -8)|); the ring turns
// clockwise seen from +z, so its first ball sits at (8 cos phi, -8 sin phi, 0).
TEST(Metaballs, BallPatternsAtAKnownTime) {
  struct Ball {
    float x, y, z, w;
  };
  struct Pattern {
    int count;
    std::vector<Ball> balls;
  };
  const Pattern patterns[] = {
      {1, {{0, 0, 0, 2.38f}}},
      {2, {{-7.28092f, 4.14383f, -6.14954f, 2.38f}, {9.92174f, -2.31950f, -2.04425f, 1.82f}}},
      // The second ball turns the other way about z than with two balls.
      {3, {{-7.28092f, 4.14383f, -6.14954f, 2.38f}, {10.13374f, 2.13560f, 0.86402f, 1.82f}, {0, 0, 0, 2.1f}}},
      {4,
       {{-2.92616f, 7.20933f, -3.38572f, 2.38f},
        {1.74046f, -5.89004f, -5.85476f, 1.82f},
        {5.78234f, 1.63012f, 5.99226f, 2.38f},
        {10.70718f, 1.31746f, 3.40889f, 1.82f}}},
      {5,
       {{0, 0, 0, 1.54f},
        {-2.30938f, -7.65942f, 0, 1.078f},
        {-7.65942f, 2.30938f, 0, 1.078f},
        {2.30938f, 7.65942f, 0, 1.078f},
        {7.65942f, -2.30938f, 0, 1.078f}}},
      {6,
       {{0, 0, 0, 1.54f},
        {-2.30938f, -7.65942f, 0, 1.078f},
        {-7.99818f, -0.17054f, 0, 1.078f},
        {-2.63377f, 7.55402f, 0, 1.078f},
        {6.37042f, 4.83918f, 0, 1.078f},
        {6.57091f, -4.56324f, 0, 1.078f}}},
      {7,
       {{0, 0, 0, 1.54f},
        {-2.30938f, -7.65942f, 0, 1.078f},
        {-7.78795f, -1.82973f, 0, 1.078f},
        {-5.47856f, 5.82969f, 0, 1.078f},
        {2.30938f, 7.65942f, 0, 1.078f},
        {7.78795f, 1.82973f, 0, 1.078f},
        {5.47856f, -5.82969f, 0, 1.078f}}},
      {8,
       {{0, 0, 0, 1.54f},
        {-2.30938f, -7.65942f, 0, 1.078f},
        {-7.42825f, -2.97003f, 0, 1.078f},
        {-6.95350f, 3.95586f, 0, 1.078f},
        {-1.24262f, 7.90290f, 0, 1.078f},
        {5.40398f, 5.89890f, 0, 1.078f},
        {7.98127f, -0.54710f, 0, 1.078f},
        {4.54850f, -6.58112f, 0, 1.078f}}},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.count);
    FieldPtr f(p.count);
    f->placeBalls(123.0f, 0.4f, 0.6f);
    ASSERT_EQ(p.balls.size(), size_t(p.count));
    for (int i = 0; i < p.count; ++i) expectBall(f.f, i, {p.balls[i].x, p.balls[i].y, p.balls[i].z}, p.balls[i].w);
  }
}

// With the music stopped the meters read 0.5; moveBalls smooths once per
// call and caps the levels at 0.7.
TEST(Metaballs, MoveBallsSmoothsTheLevelsOncePerCall) {
  resetEffectLevels();
  FieldPtr f(1);
  f->moveBalls(0);
  EXPECT_FLOAT_EQ(metaLevelRight(), 0.415f);
  expectBall(f.f, 0, {0, 0, 0}, (4 * 0.415f + 1) * 0.7f);
  for (int i = 0; i < 30; ++i) f->moveBalls(0);
  EXPECT_NEAR(metaLevelLeft(), 0.5f, 1e-6f);
  expectBall(f.f, 0, {0, 0, 0}, 2.1f);
  resetEffectLevels();
}

}  // namespace
