// SPDX-License-Identifier: GPL-2.0-or-later
// Where the shadow pass can darken a receiver, worked out from a depth map
// rendered here by casting the emitter's rays at a floor and a square mat
// floating above it.
#include "scene/shadow_reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

Vector3 sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot3(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 cross3(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector3 unit(Vector3 a) {
  const float l = std::sqrt(dot3(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

Matrix4 perspective(float fovDegrees, float nearPlane, float farPlane) {
  const float t = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
  Matrix4 m{};
  m.m[0] = t;
  m.m[5] = t;
  m.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
  m.m[11] = -1;
  m.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  return m;
}

Matrix4 lookAt(Vector3 eye, Vector3 target, Vector3 up) {
  const Vector3 f = unit(sub(target, eye));
  const Vector3 s = unit(cross3(f, up));
  const Vector3 u = cross3(s, f);
  Matrix4 m{};
  m.m[0] = s.x, m.m[4] = s.y, m.m[8] = s.z, m.m[12] = -dot3(s, eye);
  m.m[1] = u.x, m.m[5] = u.y, m.m[9] = u.z, m.m[13] = -dot3(u, eye);
  m.m[2] = -f.x, m.m[6] = -f.y, m.m[10] = -f.z, m.m[14] = dot3(f, eye);
  m.m[15] = 1;
  return m;
}

Matrix4 viewOf(Vector3 eye, Vector3 target, Vector3 up, float fov, float nearPlane, float farPlane) {
  Matrix4 out;
  mul4(perspective(fov, nearPlane, farPlane), lookAt(eye, target, up), &out);
  return out;
}

struct Window {
  float x, y, depth;
  bool inFront;
};

Window project(const Matrix4& m, Vector3 p, float width, float height) {
  const float* e = m.m;
  const float x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
  const float y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
  const float z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
  const float w = e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15];
  return {(x / w * 0.5f + 0.5f) * width, (y / w * 0.5f + 0.5f) * height, z / w * 0.5f + 0.5f, w > 0};
}

constexpr int kSide = 56, kFrame = 4, kMapSize = kSide + 2 * kFrame;
constexpr int kScreen = 4096;  // pixels far finer than the map's texels
// More than the rounding of stored depths, less than the mat's height over
// the floor as the emitter sees it (0.05).
constexpr float kBias = 0.03f;
const Vector3 kLight{0, 0, 20};

// A floor at z = 0 lit from straight above, a mat at height 10 over
// (6.25..10, 6.25..10): its shadow covers (12.5..20, 12.5..20) of the
// floor. The mat's edges fall on the map's cell borders (its first texel
// starts a cell), so the texels beside it are in the next cell. The map
// holds what the emitter's ray through each texel centre meets first,
// rounded as the GL would store it.
class ShadowReachTest : public ::testing::Test {
 protected:
  Matrix4 emitter = viewOf(kLight, {0, 0, 0}, {0, 1, 0}, 90, 1, 100);
  Matrix4 camera = viewOf({0, -30, 25}, {0, 0, 0}, {0, 0, 1}, 60, 1, 200);
  ReceiverPlane floorPlane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  bool withMat = true;
  int bytesPerDepth = 1;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> shorts;

  ShadowMapDepths render(float alphaBias) {
    Matrix4 inverse;
    inverse4(emitter, &inverse);
    bytes.assign(kSide * kSide, 0);
    shorts.assign(kSide * kSide, 0);
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        // The ray from the light through the texel centre.
        const float nx = (i + kFrame + 0.5f) / kMapSize * 2 - 1, ny = (j + kFrame + 0.5f) / kMapSize * 2 - 1;
        const float* e = inverse.m;
        const float w = e[3] * nx + e[7] * ny + e[11] * 1 + e[15];
        const Vector3 far{(e[0] * nx + e[4] * ny + e[8] + e[12]) / w, (e[1] * nx + e[5] * ny + e[9] + e[13]) / w,
                          (e[2] * nx + e[6] * ny + e[10] + e[14]) / w};
        const Vector3 d = sub(far, kLight);
        auto at = [&](float height) {
          const float t = (height - kLight.z) / d.z;
          return Vector3{kLight.x + t * d.x, kLight.y + t * d.y, height};
        };
        Vector3 hit = at(0);
        const Vector3 onMat = at(10);
        if (withMat && onMat.x >= 6.25f && onMat.x <= 10 && onMat.y >= 6.25f && onMat.y <= 10) hit = onMat;
        const float depth = project(emitter, hit, kMapSize, kMapSize).depth;
        bytes[j * kSide + i] = static_cast<uint8_t>(std::lround(depth * 255));
        shorts[j * kSide + i] = static_cast<uint16_t>(std::lround(depth * 65535));
      }
    return {bytesPerDepth == 1 ? static_cast<const void*>(bytes.data()) : shorts.data(), bytesPerDepth, kSide,
            kFrame, alphaBias};
  }

  ShadowReceiver floorReceiver(Vector3 lo = {-40, -40, 0}, Vector3 hi = {40, 40, 0.001f}) {
    return {lo, hi, &floorPlane, emitter, camera, kScreen, kScreen};
  }

  ViewportBox boxes[32];
  int count = 0;

  bool covered(Vector3 p) const {
    const Window w = project(camera, p, kScreen, kScreen);
    for (int k = 0; k < count; ++k)
      if (w.x >= boxes[k].x && w.x < boxes[k].x + boxes[k].width && w.y >= boxes[k].y &&
          w.y < boxes[k].y + boxes[k].height)
        return true;
    return false;
  }
  long area() const {
    long sum = 0;
    for (int k = 0; k < count; ++k) sum += static_cast<long>(boxes[k].width) * boxes[k].height;
    return sum;
  }
  void expectNoOverlap() const {
    for (int a = 0; a < count; ++a)
      for (int b = a + 1; b < count; ++b) {
        const ViewportBox &p = boxes[a], &q = boxes[b];
        const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                           q.y + q.height <= p.y;
        EXPECT_TRUE(apart) << a << " and " << b;
      }
  }
  // Every floor point of the mat's shadow, on a fine grid, is in a box,
  // and so is the fringe whose bilinear samples reach a mat texel: from
  // 12.19 on (half a texel of the map is 0.31 units on the floor).
  void expectShadowCovered() const {
    for (float x = 12.25f; x < 20; x += 0.25f)
      for (float y = 12.25f; y < 20; y += 0.25f) ASSERT_TRUE(covered({x, y, 0})) << x << "," << y;
  }
};

TEST_F(ShadowReachTest, FloorIsBoundedAroundTheMatsShadowAlone) {
  for (int form : {1, 2}) {
    bytesPerDepth = form;
    ASSERT_EQ(shadowReach(render(kBias), floorReceiver(), boxes, 32, &count), ShadowReach::kInBoxes) << form;
    expectShadowCovered();
    expectNoOverlap();
    // Open floor well away; the map's cells are 5 units wide here.
    EXPECT_FALSE(covered({-15, -5, 0})) << form;
    EXPECT_FALSE(covered({-5, -15, 0})) << form;
    EXPECT_LT(area(), kScreen * kScreen * 2 / 5) << form;
  }
}

TEST_F(ShadowReachTest, NothingNearerThanTheFloorLeavesItOut) {
  withMat = false;
  EXPECT_EQ(shadowReach(render(kBias), floorReceiver(), boxes, 32, &count), ShadowReach::kNowhere);
}

// Without a bias, rounding can darken a surface where the emitter sees it
// itself: the whole floor stays in.
TEST_F(ShadowReachTest, WithoutBiasTheFloorsOwnTexelsCount) {
  withMat = false;
  ASSERT_EQ(shadowReach(render(0.0f), floorReceiver(), boxes, 32, &count), ShadowReach::kInBoxes);
  for (float x = -9.5f; x < 10; x += 1.0f)
    for (float y = -9.5f; y < 10; y += 1.0f) ASSERT_TRUE(covered({x, y, 0})) << x << "," << y;
}

// The mat is 10 units nearer the light than the floor: a bias past that
// gap in depth leaves nothing to darken.
TEST_F(ShadowReachTest, BiasPastTheGapLeavesTheFloorOut) {
  const float gap = project(emitter, {0, 0, 0}, 1, 1).depth - project(emitter, {0, 0, 10}, 1, 1).depth;
  EXPECT_EQ(shadowReach(render(gap * 0.5f), floorReceiver(), boxes, 32, &count), ShadowReach::kInBoxes);
  EXPECT_EQ(shadowReach(render(gap + 0.05f), floorReceiver(), boxes, 32, &count), ShadowReach::kNowhere);
}

// Any shape, bounded by its box's depths: a block in the shadow can be
// darkened, one on open floor cannot.
TEST_F(ShadowReachTest, ReceiverOfAnyShapeUsesItsBoxDepths) {
  ShadowReceiver inShadow{{14, 14, 0}, {16, 16, 1}, nullptr, emitter, camera, kScreen, kScreen};
  ASSERT_EQ(shadowReach(render(kBias), inShadow, boxes, 32, &count), ShadowReach::kInBoxes);
  EXPECT_TRUE(covered({15, 15, 0.5f}));
  ShadowReceiver open{{-14, -14, 0}, {-12, -12, 1}, nullptr, emitter, camera, kScreen, kScreen};
  EXPECT_EQ(shadowReach(render(kBias), open, boxes, 32, &count), ShadowReach::kNowhere);
}

// A camera low over the floor, looking across the shadow: the floor runs
// behind it, and the bound is cut at its near plane.
TEST_F(ShadowReachTest, CameraInsideTheFloorsBoundsStillBoundsIt) {
  camera = viewOf({15, 2, 0.5f}, {15, 20, 0}, {0, 0, 1}, 70, 0.5f, 200);
  ASSERT_EQ(shadowReach(render(kBias), floorReceiver(), boxes, 32, &count), ShadowReach::kInBoxes);
  for (float x = 12.25f; x < 20; x += 0.5f)
    for (float y = 12.25f; y < 20; y += 0.5f)
      if (project(camera, {x, y, 0}, kScreen, kScreen).inFront) {
        ASSERT_TRUE(covered({x, y, 0})) << x << "," << y;
      }
  expectNoOverlap();
}

// A receiver reaching behind the emitter's eye gets no bound: its
// fragments there take texture coordinates the map cannot answer for.
TEST_F(ShadowReachTest, ReceiverBehindTheEmitterIsDrawnWhole) {
  const ShadowMapDepths map = render(kBias);
  emitter = viewOf({0, 0, 1}, {10, 0, 1}, {0, 0, 1}, 90, 0.5f, 100);
  EXPECT_EQ(shadowReach(map, floorReceiver(), boxes, 32, &count), ShadowReach::kAnywhere);
}

// Room for few boxes: one box around what would have been several.
TEST_F(ShadowReachTest, FewBoxesAllowedGivesOneAroundThemAll) {
  ASSERT_EQ(shadowReach(render(kBias), floorReceiver(), boxes, 1, &count), ShadowReach::kInBoxes);
  EXPECT_EQ(count, 1);
  expectShadowCovered();
}

TEST(MeshPlaneTest, FlatMeshesAndOthers) {
  struct Case {
    const char* what;
    std::vector<float> vertices;  // x, y, z, w
    bool flat;
  };
  const Case cases[] = {
      {"a tilted quad", {0, 0, 0, 1, 4, 0, 2, 1, 4, 3, 2, 1, 0, 3, 0, 1}, true},
      {"a grid with rounding", {0, 0, 0, 1, 90, 0, 1e-6f, 1, 90, 90, 0, 1, 0, 90, -1e-6f, 1, 45, 45, 0, 1}, true},
      {"a box's corners", {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1}, false},
      {"a point repeated", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
      {"a line", {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 1}, false},
      {"two vertices", {0, 0, 0, 1, 1, 0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    ReceiverPlane plane{};
    const int n = static_cast<int>(c.vertices.size() / 4);
    ASSERT_EQ(findMeshPlane(c.vertices.data(), n, &plane), c.flat) << c.what;
    if (!c.flat) continue;
    const Vector3 normal = cross3(plane.u, plane.v);
    for (int i = 0; i < n; ++i) {
      const Vector3 v{c.vertices[4 * i], c.vertices[4 * i + 1], c.vertices[4 * i + 2]};
      EXPECT_NEAR(dot3(unit(normal), sub(v, plane.origin)), 0.0f, 1e-4f) << c.what << " vertex " << i;
    }
  }
}

}  // namespace
