// SPDX-License-Identifier: GPL-2.0-or-later
// Rotation tracks: accumulation of the relative keys, the full-turn rule,
// the choice between the two slerps with whole turns played as spins, and
// the shape of the result.
#include <cmath>
#include <vector>

#include "math_test_util.h"
#include "splines_test_util.h"
#include "support/test_support.h"

namespace {

constexpr float kFullTurn = 6.2831855f;  // 2 pi as a float key angle
const Vector3 kZ{0, 0, 1};

// The block of a rotation track's result against a rotation written out.
void expectRotation(const Matrix34& m, double angle, Vector3 axis, float tolerance) {
  float rows[9];
  rodrigues(angle, axis, rows);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[3 * r + c], tolerance) << r << "," << c;
    EXPECT_EQ(m.m[4 * r + 3], 0.0f);
  }
}

void expectOrthonormal(const Matrix34& m, float tolerance) {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const float dot = m.m[4 * a] * m.m[4 * b] + m.m[4 * a + 1] * m.m[4 * b + 1] + m.m[4 * a + 2] * m.m[4 * b + 2];
      EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, tolerance);
    }
}

class RotationTrackTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(RotationTrackTest, KeysAccumulateIntoAbsoluteRotations) {
  const TrackPtr track = makeTrack(KEY_ROTATION, 0, {{0, {0.5f, 0, 0, 1}}, {10, {1.0f, 1, 0, 0}}, {20, {-0.25f, 0, 1, 0}}});
  Quat expected{1, 0, 0, 0};
  const float angles[] = {0.5f, 1.0f, -0.25f};
  const Vector3 axes[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    quatMul(expected, axisAngleQuat(angles[i], axes[i]), &expected);
    sum += angles[i];
    EXPECT_QUAT_NEAR(track->keys[i].value, expected, 1e-6f);
    EXPECT_NEAR(track->keys[i].angleSum, sum, 1e-6f);
    EXPECT_VEC_NEAR(track->keys[i].axis, axes[i], 0);
  }
  // Each key frame plays its key's accumulated rotation.
  for (int i = 0; i < 3; ++i) {
    Matrix34 m;
    evalRotation(float(10 * i), track.get(), &m);
    float rows[9];
    quatToRotation(track->keys[i].value, rows);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[3 * r + c], 1e-5f);
  }
}

TEST_F(RotationTrackTest, WholeTurnsGetASmallExtraAngle) {
  const struct {
    const char* name;
    float angle;
    float stored;
  } cases[] = {
      {"one turn", kFullTurn, kFullTurn + 0.003f},
      {"two turns", 2 * kFullTurn, 2 * kFullTurn + 0.003f},
      {"two and a half turns", 2.5f * kFullTurn, 2.5f * kFullTurn},
      {"half a turn", 3.1415927f, 3.1415927f},
      {"just short of a turn", 6.2830f, 6.2830f},
      {"minus one turn", -kFullTurn, -kFullTurn},
  };
  for (const auto& c : cases) {
    const TrackPtr track = makeTrack(KEY_ROTATION, 0, {{0, {0, 0, 0, 1}}, {10, {c.angle, 0, 0, 1}}});
    EXPECT_NEAR(track->keys[1].angleSum - track->keys[0].angleSum, c.stored, 1e-6f) << c.name;
  }
}

TEST_F(RotationTrackTest, SegmentsTurnTheWayTheirKeyAngleSays) {
  // Two keys about z: the first at rest, the second turning by `angle`.
  const struct {
    const char* name;
    double angle;
    double u;
    double expected;  // angle about z at u
    float tolerance;
  } cases[] = {
      {"an eighth of a turn", kPi / 4, 0.5, kPi / 8, 1e-5f},
      {"backwards", -kPi / 4, 0.25, -kPi / 16, 1e-5f},
      {"just under a quarter turn: shortest arc", 0.49 * kPi, 0.5, 0.245 * kPi, 1e-5f},
      {"three eighths: direct", 0.75 * kPi, 0.5, 0.375 * kPi, 1e-5f},
      // The shortest arc would turn a quarter backwards; the direct one keeps
      // going forwards.
      {"three quarters: direct", 1.5 * kPi, 0.5, 0.75 * kPi, 1e-5f},
      {"a turn and an eighth: one spin", 2.25 * kPi, 0.5, 1.125 * kPi, 1e-5f},
      {"two turns and an eighth: two spins", 4.25 * kPi, 0.25, 4.25 * kPi / 4, 1e-5f},
      // A whole turn (after its extra 0.003) spins instead of standing still.
      // The arc left between the float quaternions is so short that their
      // rounding shows in the result: a few thousandths of a radian.
      {"one full turn", kFullTurn, 0.25, (kFullTurn + 0.003) / 4, 1e-2f},
      // 1.75 turns: one spin and a direct remainder of 0.75 turn, which the
      // direct slerp from the nearer quaternion plays as 1.25 turns the
      // other way. Both ends still meet their keys.
      {"a turn and three quarters", 3.5 * kPi, 0.5, -1.25 * kPi, 1e-5f},
  };
  for (const auto& c : cases) {
    const TrackPtr track = makeTrack(KEY_ROTATION, 0, {{0, {0, 0, 0, 1}}, {20, {float(c.angle), 0, 0, 1}}});
    Matrix34 m;
    evalRotation(float(20 * c.u), track.get(), &m);
    SCOPED_TRACE(c.name);
    expectRotation(m, c.expected, kZ, c.tolerance);
    evalRotation(20, track.get(), &m);
    expectRotation(m, track->keys[1].angleSum, kZ, 1e-4f);
  }
}

TEST_F(RotationTrackTest, EvenTurnsAboutOneAxisStayEven) {
  // Equal steps at equal times: the control quaternions fall on the keys'
  // own arc and the rotation angle grows linearly.
  std::vector<KeySpec> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(KeySpec{10 * i, {i == 0 ? 0.0f : 0.6f, 0, 0, 1}});
  const TrackPtr track = makeTrack(KEY_ROTATION, 0, keys);
  for (float frame = 0; frame <= 40; frame += 2.5f) {
    Matrix34 m;
    evalRotation(frame, track.get(), &m);
    expectRotation(m, 0.06 * frame, kZ, 1e-5f);
  }
}

TEST_F(RotationTrackTest, OneKeyClampingAndLooping) {
  const TrackPtr single = makeTrack(KEY_ROTATION, 3, {{5, {0.8f, 1, 0, 0}}});
  Matrix34 m;
  for (float frame : {-10.0f, 5.0f, 100.0f}) {
    evalRotation(frame, single.get(), &m);
    expectRotation(m, 0.8, Vector3{1, 0, 0}, 1e-6f);
  }

  const std::vector<KeySpec> keys = {{10, {0.3f, 0, 0, 1}}, {30, {0.5f, 0, 0, 1}}, {50, {0.4f, 0, 0, 1}}};
  const TrackPtr open = makeTrack(KEY_ROTATION, 0, keys);
  evalRotation(0, open.get(), &m);
  expectRotation(m, 0.3, kZ, 1e-6f);
  evalRotation(80, open.get(), &m);
  expectRotation(m, 1.2, kZ, 1e-5f);

  // Repeating: frame 95 plays fmod(95, 40) + 10 = 25.
  const TrackPtr repeating = makeTrack(KEY_ROTATION, 2, keys);
  Matrix34 reduced;
  evalRotation(95, repeating.get(), &m);
  evalRotation(25, open.get(), &reduced);
  expectArrayNear(m.m, reduced.m, 12, 1e-6f);
}

TEST_F(RotationTrackTest, TcbRotationsStayRotationsAndMeetTheirKeys) {
  RandomValues random(30);
  std::vector<KeySpec> keys;
  for (int i = 0; i < 6; ++i) {
    const Vector3 axis = random.unitVector();
    const float angle = i == 3 ? 2.2f * kFullTurn : random.uniform(-2, 2);  // one spinning key
    keys.push_back(KeySpec{i * 12 + (i % 2) * 3, {angle, axis.x, axis.y, axis.z}, kAllTcb, random.uniform(-0.5f, 0.5f),
                           random.uniform(-0.5f, 0.5f), random.uniform(-0.5f, 0.5f), random.uniform(0, 0.5f),
                           random.uniform(0, 0.5f)});
  }
  const TrackPtr track = makeTrack(KEY_ROTATION, 0, keys);
  for (float frame = 0; frame <= 63; frame += 0.7f) {
    Matrix34 m;
    evalRotation(frame, track.get(), &m);
    expectOrthonormal(m, 1e-4f);
  }
  for (int i = 0; i < 6; ++i) {
    Matrix34 m;
    evalRotation(float(keys[i].frame), track.get(), &m);
    float rows[9];
    quatToRotation(track->keys[i].value, rows);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[3 * r + c], 1e-4f) << "key " << i;
  }
}

}  // namespace
