// SPDX-License-Identifier: GPL-2.0-or-later
// Tentacles without GL: the random chains, the morphing update, creation with
// its warm-up, the ring frames of the tube and the fatal arguments.
#include "effects/tentacles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/alloc_tracker.h"
#include "effects/random_stream.h"
#include "support/test_support.h"

namespace {

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

class TackleTest : public ::testing::Test {
 protected:
  void SetUp() override { resetRandomStream(); }
  ScratchDir dir;
};

// A set record for fillRandomChain alone.
TackleSet chainSettings(int segments, float scale, float wildness, float angleWid) {
  TackleSet set{};
  set.segments = segments;
  set.tcScale = scale;
  set.tcWildness = wildness;
  set.tcAngleWid = angleWid;
  return set;
}

TEST_F(TackleTest, WithoutWildnessAChainIsAStraightLineOfTheTentacleLength) {
  const TackleSet set = chainSettings(16, 8.0f, 0.0f, 3.0f);
  std::vector<float> chain(16 * 3);
  for (int round = 0; round < 5; ++round) {
    fillRandomChain(set, chain.data());
    EXPECT_EQ(chain[0], 0.0f);
    EXPECT_EQ(chain[1], 0.0f);
    EXPECT_EQ(chain[2], 0.0f);
    const float* first = &chain[3];
    // Points k x tcScale / n along one unit direction: the straight part of
    // n steps is tcScale long.
    EXPECT_NEAR(length3(first) * 16, 8.0f, 8.0f * 2e-3f);
    for (int k = 1; k < 16; ++k) {
      const float* p = &chain[k * 3];
      float c[3];
      cross3(p, first, c);
      EXPECT_NEAR(length3(c), 0.0f, 1e-4f) << k;
      EXPECT_NEAR(dot3(p, first) / dot3(first, first), static_cast<float>(k), 1e-3f) << k;
    }
  }
}

// From a fresh stream the first nine values 41, 18467, 6334, 26500, 19169,
// 15724, 11478, 29358, 26962 give qa .. qr = 0.9918, -0.6934, -0.2668, -0.3,
// -0.8338, -0.1448, 0.7044, -0.8716, -0.3924. With 6 points, tcScale 3,
// tcWildness 0.5 and tcAngleWid 0.25 the points were worked out from those:
// the step along unit(qa, qb, qc) x 3 / 6 plus 0.5 x sin of the phases qe,
// qh, qo x 2 pi advanced by qf, ql, qr x 2 pi x 0.25 per point. The unit
// vector comes from the fast inverse square root, whose error (about 1e-3
// here) the tolerance does not hide. The tenth value is left for the next
// user of the stream.
TEST_F(TackleTest, AChainDrawsNineRandomsForDirectionPhasesAndFrequencies) {
  const TackleSet set = chainSettings(6, 3.0f, 0.5f, 0.25f);
  std::vector<float> chain(6 * 3);
  fillRandomChain(set, chain.data());
  const float expected[6][3] = {
      {0, 0, 0},
      {-0.07595f, -0.67405f, 0.25354f},
      {0.82568f, -0.46101f, -0.12036f},
      {1.68795f, -0.35587f, -0.52908f},
      {1.82431f, -0.78325f, -0.86176f},
      {1.62532f, -1.57967f, -1.03551f},
  };
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(chain[k * 3 + i], expected[k][i], 1e-4f) << k << " " << i;
  EXPECT_EQ(randomValue(), 24464);
}

TEST_F(TackleTest, WithoutAngleWidthTheWaveIsTheSameShiftAtEveryPoint) {
  const TackleSet set = chainSettings(10, 5.0f, 2.0f, 0.0f);
  std::vector<float> chain(10 * 3);
  fillRandomChain(set, chain.data());
  const float* p1 = &chain[3];
  const float* p2 = &chain[6];
  const float step[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  for (int k = 1; k < 10; ++k)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(chain[k * 3 + i] - (k - 1) * step[i], p1[i], 1e-4f) << k << " " << i;
}

TEST_F(TackleTest, CreationStoresTheValuesAndWarmsUpIntoStraightShapesWithoutWildness) {
  const int baseline = memoryWasted();
  TackleSet* set = createTackleSet(12, 7, 4.0f, 0.0f, 3, 1.0f, 0.5f);
  EXPECT_EQ(set->segments, 12);
  EXPECT_EQ(set->tackleCount, 7);
  EXPECT_EQ(set->tcScale, 4.0f);
  EXPECT_EQ(set->tcSteps, 3);
  EXPECT_EQ(set->tcRingSize, 0.5f);
  for (int t = 0; t < 7; ++t) {
    const Tentacle& tentacle = set->tentacles[t];
    EXPECT_EQ(tentacle.pointCount, 12);
    EXPECT_GT(tentacle.timer, 0.0f);
    EXPECT_LE(tentacle.timer, 4.5f);
    // Between two straight lines through the origin the chain stays one.
    const float* first = &tentacle.points[3];
    EXPECT_EQ(tentacle.points[0], 0.0f);
    for (int k = 2; k < 12; ++k) {
      float c[3];
      cross3(&tentacle.points[k * 3], first, c);
      EXPECT_NEAR(length3(c), 0.0f, 1e-4f) << t << " " << k;
    }
  }
  releaseTackleSet(set);
  EXPECT_EQ(memoryWasted(), baseline);
}

TEST_F(TackleTest, EachMorphTravelsStraightToItsTargetAndLastsHalfToOneAndAHalfSteps) {
  TackleSet* set = createTackleSet(8, 3, 2.0f, 0.7f, 6, 1.5f, 0.5f);
  const int values = 8 * 3;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<float>> before, targets;
    std::vector<float> timers;
    for (int t = 0; t < 3; ++t) {
      const Tentacle& tentacle = set->tentacles[t];
      before.emplace_back(tentacle.points, tentacle.points + values);
      std::vector<float> target(values);
      for (int i = 0; i < values; ++i) target[i] = tentacle.points[i] + tentacle.timer * tentacle.motion[i];
      targets.push_back(target);
      timers.push_back(tentacle.timer);
    }
    set->update(0.75f);
    for (int t = 0; t < 3; ++t) {
      const Tentacle& tentacle = set->tentacles[t];
      if (timers[t] - 0.75f > 0.0f) {
        EXPECT_FLOAT_EQ(tentacle.timer, timers[t] - 0.75f);
        for (int i = 0; i < values; ++i)
          ASSERT_NEAR(tentacle.points[i] + tentacle.timer * tentacle.motion[i], targets[t][i], 1e-4f);
      } else {
        // A new morph: the points wait, the timer is 0.5 .. 1.5 x tcSteps.
        for (int i = 0; i < values; ++i) ASSERT_EQ(tentacle.points[i], before[t][i]);
        EXPECT_GE(tentacle.timer, 3.0f);
        EXPECT_LE(tentacle.timer, 9.0f);
      }
    }
  }
  releaseTackleSet(set);
}

TEST_F(TackleTest, SetsCreatedOneAfterAnotherShareTheStream) {
  TackleSet* a = createTackleSet(5, 2, 1.0f, 0.3f, 2, 1.0f, 0.2f);
  TackleSet* b = createTackleSet(5, 2, 1.0f, 0.3f, 2, 1.0f, 0.2f);
  resetRandomStream();
  TackleSet* alone = createTackleSet(5, 2, 1.0f, 0.3f, 2, 1.0f, 0.2f);
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < 15; ++i) EXPECT_EQ(alone->tentacles[t].points[i], a->tentacles[t].points[i]);
  int differing = 0;
  for (int t = 0; t < 2; ++t)
    for (int i = 3; i < 15; ++i) differing += alone->tentacles[t].points[i] != b->tentacles[t].points[i];
  EXPECT_GT(differing, 20);
  for (TackleSet* s : {a, b, alone}) releaseTackleSet(s);
}

// Four corners at the same distance from the centre, each neighbour pair at
// a right angle, all in the plane across the direction.
void expectSquareRing(const TackleRing& ring, const float* centre, const float* d, float radius) {
  float arms[4][3];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) arms[k][i] = ring.corners[k][i] - centre[i];
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(length3(arms[k]), radius, radius * 5e-3f) << k;  // s2 = d x s1 carries |d|^2
    EXPECT_NEAR(dot3(arms[k], arms[(k + 1) % 4]), 0.0f, 1e-4f) << k;
    EXPECT_NEAR(dot3(arms[k], d), 0.0f, 1e-3f) << k;
  }
}

TEST_F(TackleTest, ADirectionAlongZKeepsTheRingSquare) {
  const float centre[3] = {1, 2, 3};
  const float directions[3][3] = {{0, 0, 1}, {0, 0, -1}, {0.0005f, -0.0009f, 1}};
  for (const float* d : directions) {
    float s1[3], s2[3];
    const float inv = 1.0f / length3(d);
    const float unit[3] = {d[0] * inv, d[1] * inv, d[2] * inv};
    tackleRingFrame(unit, s1, s2);
    EXPECT_FLOAT_EQ(s1[0], unit[2]);
    EXPECT_EQ(s1[1], 0.0f);
    EXPECT_EQ(s1[2], 0.0f);
    TackleRing ring;
    buildTackleRing(centre, 0.5f, d, 0, &ring);
    expectSquareRing(ring, centre, unit, 0.5f);
  }
}

TEST_F(TackleTest, RingFramesFollowTheDominantAxis) {
  struct Case {
    float d[3];
    float s1[3];
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, -1}},       // along +x
      {{-1, 0, 0}, {0, 0, 1}},       // along -x
      {{0, 1, 0}, {0, 0, -1}},       // along y, either sign
      {{0, -1, 0}, {0, 0, -1}},
      {{0.6f, 0.8f, 0}, {0, 0, -0.6f}},      // dominant y: s1 = y x d
      {{0.8f, 0, 0.6f}, {0, -0.6f, 0}},      // dominant x: s1 = x x d
      {{0.48f, 0.6f, 0.64f}, {-0.6f, 0.48f, 0}},  // dominant z: s1 = z x d
  };
  for (const Case& c : cases) {
    float s1[3], s2[3];
    tackleRingFrame(c.d, s1, s2);
    float expectedS2[3];
    cross3(c.d, c.s1, expectedS2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s1[i], c.s1[i], 1e-6f) << c.d[0] << " " << c.d[1] << " " << i;
      EXPECT_NEAR(s2[i], expectedS2[i], 1e-6f) << i;
    }
  }
}

TEST_F(TackleTest, RingCornersCarryTheirFrameNormalsAndOriginProjectedTextureCoordinates) {
  const float centre[3] = {3, 4, 0};
  const float d[3] = {0, 0, 2};  // normalised by the ring: s1 = (1, 0, 0), s2 = (0, 1, 0)
  TackleRing ring;
  buildTackleRing(centre, 1.0f, d, 0, &ring);
  const float corners[4][3] = {{3, 5, 0}, {4, 4, 0}, {3, 3, 0}, {2, 4, 0}};
  const float normals[4][3] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    const float len = length3(corners[k]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(ring.corners[k][i], corners[k][i], 5e-3f) << k;
      EXPECT_NEAR(ring.normals[k][i], normals[k][i], 5e-3f) << k;
    }
    EXPECT_NEAR(ring.texCoords[k][0], corners[k][0] / len, 3e-3f);
    EXPECT_NEAR(ring.texCoords[k][1], corners[k][1] / len, 3e-3f);
  }
  // The tip ring collapses into its centre.
  buildTackleRing(centre, 1.0f, d, 1, &ring);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ring.corners[k][i], centre[i]);
      EXPECT_EQ(ring.normals[k][i], 0.0f);
    }
}

TEST_F(TackleTest, CountsOutsideTheirLimitsAreFatal) {
  FatalTrap trap;
  struct Case {
    int segments, tackles, steps;
  };
  for (const Case& c : {Case{2, 1, 1}, Case{1025, 1, 1}, Case{3, 0, 1}, Case{3, 1025, 1}, Case{3, 1, 0},
                       Case{3, 1, kMaxTackleSteps + 1}, Case{3, 1, 1000000000}}) {
    try {
      createTackleSet(c.segments, c.tackles, 1.0f, 0.0f, c.steps, 0.0f, 1.0f);
      ADD_FAILURE() << c.segments << " " << c.tackles << " " << c.steps;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Bad value !");
    }
  }
}

}  // namespace
