// The metaball field without GL: the ball patterns, the field on the grid,
// the marching-cubes surface and the fatal checks.
#include "effects/metaballs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

Vector3 euler(float a, float b, float c, const Vector3& p) {
  Matrix34 m;
  eulerToMatrix34(a, b, c, &m);
  Vector3 out;
  transformPoint34(m, p, &out);
  return out;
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

TEST(Metaballs, BallPatternsAtAKnownTime) {
  const float t = 123.0f, L = 0.4f, R = 0.6f;
  const float phi = t / 66.0f, s = std::sin(phi), s3 = s * 0.33333334f;
  const float k = 0.7f, hR = (4 * R + 1) * k, hL = (4 * L + 1) * k;
  {
    FieldPtr f(1);
    f->placeBalls(t, L, R);
    expectBall(f.f, 0, {0, 0, 0}, hR);
  }
  {
    FieldPtr f(2);
    f->placeBalls(t, L, R);
    expectBall(f.f, 0, euler(s, s / 2, s3, {-6, -6, -6}), hR);
    expectBall(f.f, 1, euler(-s, -4 * s, -s3, {6, 6, 6}), hL);
  }
  {
    FieldPtr f(3);
    f->placeBalls(t, L, R);
    expectBall(f.f, 0, euler(s, s / 2, s3, {-6, -6, -6}), hR);
    expectBall(f.f, 1, euler(-s, -4 * s, s3, {6, 6, 6}), hL);
    expectBall(f.f, 2, {0, 0, 0}, (4 * (L + R) / 2 + 1) * k);
  }
  {
    FieldPtr f(4);
    f->placeBalls(t, L, R);
    expectBall(f.f, 0, euler(s, s / 2, s3, {-6, 0, -6}), hR);
    expectBall(f.f, 1, euler(-s, -4 * s, s3, {-6, 0, 6}), hL);
    expectBall(f.f, 2, euler(-3 * s, s / 2, -1.5f * s, {6, 0, 6}), hR);
    expectBall(f.f, 3, euler(s, 2 * s, s3, {8, 0, -8}), hL);
  }
  for (int count = 5; count <= 8; ++count) {
    FieldPtr f(count);
    f->placeBalls(t, L, R);
    expectBall(f.f, 0, {0, 0, 0}, (2 * R + 1) * k);
    const int n = count - 1;
    for (int i = 1; i <= n; ++i) {
      // The ring turns clockwise seen from +z: RotZ(b) . (8, 0, 0) = (8 cos b, -8 sin b, 0).
      const double beta = phi + (i - 1) * 2 * M_PI / n;
      expectBall(f.f, i, {float(8 * std::cos(beta)), float(-8 * std::sin(beta)), 0}, (3 * L + 1) * k * 0.7f);
    }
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
