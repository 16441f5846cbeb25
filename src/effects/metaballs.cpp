// SPDX-License-Identifier: GPL-2.0-or-later
// MetaballField: creation, the balls' motion and the field on the grid.
#include "effects/metaballs.h"

#include <cmath>
#include <cstdint>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/fast_math.h"
#include "effects/music_levels.h"
#include "math/math.h"

namespace {

constexpr int kGridOffset = 16;  // grid index k stands for the coordinate k - 16
constexpr float kLevelCap = 0.7f;
constexpr float kStrength = 0.7f;  // scales every strength: (4 x level + 1) x 0.7
constexpr float kTwoPi = 6.2831853f;

// Byte sizes of the five vertex arrays, each a multiple of 16 so that every
// array after the first starts on a 16-byte boundary too.
constexpr int kVerticesBytes = kMetaMaxVertices * 4 * 4;
constexpr int kTexCoordsBytes = kMetaMaxVertices * 2 * 4;
constexpr int kIndicesBytes = kMetaMaxVertices * 3 * 4;
constexpr int kNormalsBytes = kMetaMaxVertices * 4 * 4;
constexpr int kStorageBytes = kVerticesBytes + 2 * kTexCoordsBytes + kIndicesBytes + kNormalsBytes;

void carveStorage(MetaballField* f) {
  f->storage = TRACKED_MALLOC(kStorageBytes + 15);
  if (f->storage == nullptr) FATAL("Null pointer !");
  auto base = reinterpret_cast<uintptr_t>(f->storage);
  base = (base + 15) & ~uintptr_t(15);
  unsigned char* p = reinterpret_cast<unsigned char*>(base);
  f->vertices = reinterpret_cast<float*>(p);
  p += kVerticesBytes;
  f->texCoords0 = reinterpret_cast<float*>(p);
  p += kTexCoordsBytes;
  f->texCoords1 = reinterpret_cast<float*>(p);
  p += kTexCoordsBytes;
  f->indices = reinterpret_cast<unsigned*>(p);
  p += kIndicesBytes;
  f->normals = reinterpret_cast<float*>(p);
  // Vertices are never shared, so the index list is fixed: 0, 1, 2, ...
  for (int i = 0; i < 3 * kMetaMaxVertices; ++i) f->indices[i] = unsigned(i);
}

void setBall(float* ball, const Vector3& p, float strength) {
  ball[0] = p.x;
  ball[1] = p.y;
  ball[2] = p.z;
  ball[3] = strength;
}

// p turned by eulerToMatrix34(a, b, c), its block rows used as dot
// products.
Vector3 turned(float a, float b, float c, const Vector3& p) {
  Matrix34 m;
  eulerToMatrix34(a, b, c, &m);
  Vector3 out;
  transformPoint34(m, p, &out);
  return out;
}

Vector3 turnedZ(float angle, const Vector3& p) {
  Matrix34 m;
  rotationZ34(angle, &m);
  Vector3 out;
  transformPoint34(m, p, &out);
  return out;
}

}  // namespace

MetaballField* createMetaballField(int ballCount) {
  if (ballCount > kMetaMaxBalls) FATAL("Too many balls !");
  MetaballField* f = TRACKED_NEW(MetaballField);
  if (f == nullptr) FATAL("Null pointer !");
  f->ballCount = ballCount;
  f->balls = static_cast<float*>(TRACKED_MALLOC(int(sizeof(float)) * 4 * ballCount));
  if (f->balls == nullptr) FATAL("Null pointer !");
  carveStorage(f);
  f->dirty = 1;
  f->triangleCount = 0;
  f->vertexCount = 0;
  return f;
}

void destroyMetaballField(MetaballField* field) {
  if (field == nullptr) return;
  TRACKED_FREE(field->balls);
  TRACKED_FREE(field->storage);
  trackedDelete(field);
}

void MetaballField::moveBalls(float t) {
  stepMetaLevels();
  const float left = metaLevelLeft() < kLevelCap ? metaLevelLeft() : kLevelCap;
  const float right = metaLevelRight() < kLevelCap ? metaLevelRight() : kLevelCap;
  placeBalls(t, left, right);
}

// Ball 0 follows the right channel, the others mostly the left; the outer
// ring of 5 to 8 balls turns once every 132 pi frames.
void MetaballField::placeBalls(float t, float left, float right) {
  const float phi = t / 66.0f;
  const float s = std::sin(phi);
  const float s3 = s * 0.33333334f;
  const float hR = (4.0f * right + 1.0f) * kStrength;
  const float hL = (4.0f * left + 1.0f) * kStrength;
  float* b = balls;
  switch (ballCount) {
    case 1:
      setBall(b, {0, 0, 0}, hR);
      break;
    case 2:
      setBall(b, turned(s, s * 0.5f, s3, {-6, -6, -6}), hR);
      setBall(b + 4, turned(-s, -4.0f * s, -s3, {6, 6, 6}), hL);
      break;
    case 3:
      setBall(b, turned(s, s * 0.5f, s3, {-6, -6, -6}), hR);
      setBall(b + 4, turned(-s, -4.0f * s, s3, {6, 6, 6}), hL);
      setBall(b + 8, {0, 0, 0}, (4.0f * (left + right) / 2.0f + 1.0f) * kStrength);
      break;
    case 4:
      setBall(b, turned(s, s * 0.5f, s3, {-6, 0, -6}), hR);
      setBall(b + 4, turned(-s, -4.0f * s, s3, {-6, 0, 6}), hL);
      setBall(b + 8, turned(-3.0f * s, s * 0.5f, -1.5f * s, {6, 0, 6}), hR);
      setBall(b + 12, turned(s, 2.0f * s, s3, {8, 0, -8}), hL);
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      setBall(b, {0, 0, 0}, (2.0f * right + 1.0f) * kStrength);
      const int n = ballCount - 1;
      for (int i = 1; i <= n; ++i)
        setBall(b + 4 * i, turnedZ(phi + float(i - 1) * kTwoPi / float(n), {8, 0, 0}),
                (3.0f * left + 1.0f) * kStrength * 0.7f);
      break;
    }
    default:
      FATAL("Bad value !");
  }
}

// Inside its own radius a ball gives its full strength, outside it falls
// off as strength / distance. The squared z and y distances of each ball
// are kept per row so the inner loop only adds the x term.
void MetaballField::evaluate() {
  for (int i = 0; i < ballCount; ++i) rowCache[i][2] = balls[4 * i + 3] * balls[4 * i + 3];
  for (int z = 0; z < kMetaGridSize; ++z) {
    const float Z = float(z - kGridOffset);
    for (int i = 0; i < ballCount; ++i) rowCache[i][0] = (Z - balls[4 * i + 2]) * (Z - balls[4 * i + 2]);
    for (int y = 0; y < kMetaGridSize; ++y) {
      const float Y = float(y - kGridOffset);
      for (int i = 0; i < ballCount; ++i) rowCache[i][1] = (Y - balls[4 * i + 1]) * (Y - balls[4 * i + 1]);
      for (int x = 0; x < kMetaGridSize; ++x) {
        const float X = float(x - kGridOffset);
        float value = 0.0f;
        for (int i = 0; i < ballCount; ++i) {
          const float dx = X - balls[4 * i];
          const float d2 = dx * dx + rowCache[i][1] + rowCache[i][0];
          const float w = balls[4 * i + 3];
          value += d2 > rowCache[i][2] ? w * fastInvSqrt(d2) : w;
        }
        grid[x][y][z] = value;
      }
    }
  }
  dirty = 1;
}
