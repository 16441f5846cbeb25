// SPDX-License-Identifier: GPL-2.0-or-later
// Quaternions: the product, the log difference, conversion to rotation rows
// and the two slerps, checked against rotations written out directly.
#include "math_test_util.h"

namespace {

// Rotations are equal when their quaternions are equal up to sign.
void expectSameRotation(const Quat& actual, const Quat& expected, float tolerance) {
  // A quaternion and its negation turn a vector alike, so a negative dot product flips actual onto
  // the side of expected before the components are compared. For {-1, 0, 0, 0} against {1, 0, 0,
  // 0} the dot is -1 and the flipped value matches.
  const float sign = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y +
                                 actual.z * expected.z < 0
                         ? -1.0f
                         : 1.0f;
  EXPECT_QUAT_NEAR((Quat{sign * actual.w, sign * actual.x, sign * actual.y, sign * actual.z}), expected,
                   tolerance);
}

TEST(QuatTest, HamiltonProductOfBasisElements) {
  // Components are ordered w, x, y, z, so the real part comes first.
  const Quat one{1, 0, 0, 0}, i{0, 1, 0, 0}, j{0, 0, 1, 0}, k{0, 0, 0, 1};
  const struct {
    Quat a, b, expected;
  } cases[] = {
      {i, j, k}, {j, i, {0, 0, 0, -1}}, {j, k, i}, {k, i, j}, {i, i, {-1, 0, 0, 0}}, {one, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  // The pairs i j = k and j i = -k pin the operand order, since a product with its operands
  // swapped would fail them. Small whole numbers are exact in float, hence the tolerance of 0.
  for (const auto& c : cases) {
    Quat out;
    quatMul(c.a, c.b, &out);
    EXPECT_QUAT_NEAR(out, c.expected, 0);
  }
}

TEST(QuatTest, ProductComposesRotations) {
  RandomValues random(10);
  for (int i = 0; i < 20; ++i) {
    // Not const, because the last step of the loop overwrites it. By then ra and ab have already
    // been computed from the old value.
    Quat a = random.unitQuat();
    const Quat b = random.unitQuat();
    const Vector3 v = random.vector(3);
    float ra[9], rb[9], rab[9];
    quatToRotation(a, ra);
    quatToRotation(b, rb);
    Quat ab;
    quatMul(a, b, &ab);
    quatToRotation(ab, rab);
    // (a (x) b) rotates by b first, then by a.
    const float bv[3] = {rb[0] * v.x + rb[1] * v.y + rb[2] * v.z, rb[3] * v.x + rb[4] * v.y + rb[5] * v.z,
                         rb[6] * v.x + rb[7] * v.y + rb[8] * v.z};
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(rab[3 * r] * v.x + rab[3 * r + 1] * v.y + rab[3 * r + 2] * v.z,
                  ra[3 * r] * bv[0] + ra[3 * r + 1] * bv[1] + ra[3 * r + 2] * bv[2], 1e-4f);
    // The output aliases the first operand, so quatMul must have read all of a before it stores a
    // component. Equal inputs must give exactly the values in ab.
    quatMul(a, b, &a);  // in place
    EXPECT_QUAT_NEAR(a, ab, 0);
  }
}

TEST(QuatTest, LnDiffIsHalfTheRelativeAngleAlongTheAxis) {
  RandomValues random(11);
  for (int i = 0; i < 20; ++i) {
    const Quat a = random.unitQuat();
    const Vector3 axis = random.unitVector();
    // Staying below pi keeps half the angle below pi / 2, so the dot product of a and b, cos(angle
    // / 2), stays positive.
    const float angle = random.uniform(0.1f, 3.0f);
    Quat b;
    // The turn is multiplied on the right, so conjugate(a) times b gives it back. Its logarithm
    // has w = 0 and half the angle along the axis: 2 radians about z give {0, 0, 0, 1}.
    quatMul(a, axisAngleQuat(angle, axis), &b);
    Quat log;
    quatLnDiff(a, b, &log);
    EXPECT_QUAT_NEAR(log, (Quat{0, angle / 2 * axis.x, angle / 2 * axis.y, angle / 2 * axis.z}), 1e-4f);
    // With equal inputs the relative rotation has no axis, and the result must come out as zero
    // rather than as a division by a zero length.
    quatLnDiff(a, a, &log);
    EXPECT_QUAT_NEAR(log, (Quat{0, 0, 0, 0}), 1e-7f);
  }
}

TEST(QuatTest, LnDiffOfPerpendicularQuaternionsUsesTwoPi) {
  // The dot product of the inputs is exactly 0: no arctangent is taken.
  Quat log;
  quatLnDiff(Quat{1, 0, 0, 0}, Quat{0, 1, 0, 0}, &log);
  EXPECT_QUAT_NEAR(log, (Quat{0, 6.2831855f, 0, 0}), 0);
}

TEST(QuatTest, ToRotationIsNormalisedRodrigues) {
  RandomValues random(12);
  for (int i = 0; i < 20; ++i) {
    const Vector3 axis = random.unitVector();
    const float angle = random.uniform(-3, 3);
    // The entries of the rotation are products of two components, so a scale of 2 makes them 4
    // times larger unless the squared length is divided out. The range keeps clear of the zero
    // quaternion, which has its own test.
    const float scale = random.uniform(0.2f, 5);
    const Quat q = axisAngleQuat(angle, axis);
    float rows[9], expected[9];
    quatToRotation(Quat{q.w * scale, q.x * scale, q.y * scale, q.z * scale}, rows);
    rodrigues(angle, axis, expected);
    expectArrayNear(rows, expected, 9, 1e-5f);
  }
}

TEST(QuatTest, ToRotationOfDegenerateQuaternions) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float rows[9];
  // A zero quaternion has no length to divide by; the identity is expected instead of NaNs.
  quatToRotation(Quat{0, 0, 0, 0}, rows);
  expectArrayNear(rows, identity, 9, 0);
  quatToRotation(Quat{2, 0, 0, 0}, rows);
  expectArrayNear(rows, identity, 9, 0);
}

TEST(QuatTest, RotationsPreserveLength) {
  RandomValues random(13);
  for (int i = 0; i < 50; ++i) {
    const Quat q = random.unitQuat();
    const Vector3 v = random.vector(10);
    float rows[9];
    quatToRotation(q, rows);
    const Vector3 turned{rows[0] * v.x + rows[1] * v.y + rows[2] * v.z, rows[3] * v.x + rows[4] * v.y + rows[5] * v.z,
                         rows[6] * v.x + rows[7] * v.y + rows[8] * v.z};
    EXPECT_NEAR(length(turned), length(v), 1e-4f);
    Matrix34 m;
    // The same rotation through the matrix path. Length is kept by a rotation and by its transpose
    // alike, so this check does not depend on how the matrix is laid out.
    quatToMatrix34(q, &m);
    Vector3 out;
    rotateVector34(m, v, &out);
    EXPECT_NEAR(length(out), length(v), 1e-4f);
  }
}

TEST(SlerpTest, EndpointsAndUnitLength) {
  RandomValues random(14);
  for (int i = 0; i < 50; ++i) {
    const Quat a = random.unitQuat(), b = random.unitQuat();
    const float t = random.uniform(0, 1);
    for (auto slerp : {slerpShortest, slerpDirect}) {
      Quat out;
      slerp(a, b, 0, 0, &out);
      EXPECT_QUAT_NEAR(out, a, 1e-5f);
      slerp(a, b, 1, 0, &out);
      // At t = 1 the shortest slerp may end on -b when the inputs lie in opposite hemispheres, so
      // this end is compared as a rotation. At t = 0 the result must be a itself, sign included.
      expectSameRotation(out, b, 1e-5f);
      slerp(a, b, t, 0, &out);
      EXPECT_NEAR(out.w * out.w + out.x * out.x + out.y * out.y + out.z * out.z, 1.0f, 1e-5f);
    }
  }
}

TEST(SlerpTest, AboutOneAxisTheAngleMovesLinearly) {
  const struct {
    const char* name;
    double to;  // angle of b about z, a being the identity
    double t;
    int spins;
    bool shortest;
    double expected;  // angle of the result about z
  } cases[] = {
      {"short arc", 1.0, 0.25, 0, true, 0.25},
      {"short arc, direct", 1.0, 0.25, 0, false, 0.25},
      // Three quarters of a turn the other way is shorter in quaternion
      // space only for the shortest slerp.
      {"long way round, shortest", 1.5 * kPi, 0.5, 0, true, -0.25 * kPi},
      {"long way round, direct", 1.5 * kPi, 0.5, 0, false, 0.75 * kPi},
      // One spin adds a full turn to the way from a to b.
      {"one spin", 0.5, 0.5, 1, true, 0.25 + kPi},
      {"one spin, direct", 0.5, 0.25, 1, false, 0.125 + 0.5 * kPi},
  };
  for (const auto& c : cases) {
    // With a as the identity, the result's angle is simply t times the way to b. For 1.5 pi, b has
    // w = cos(0.75 pi) < 0: the shortest slerp heads for -0.5 pi and is at -0.25 pi halfway. With
    // one spin, 0.5 * (0.5 + 2 pi) = 0.25 + pi.
    const Quat a{1, 0, 0, 0}, b = axisAngleQuat(c.to, Vector3{0, 0, 1});
    Quat out;
    (c.shortest ? slerpShortest : slerpDirect)(a, b, float(c.t), c.spins, &out);
    expectSameRotation(out, axisAngleQuat(c.expected, Vector3{0, 0, 1}), 1e-5f);
    EXPECT_NEAR(out.x, 0, 1e-6f) << c.name;
    EXPECT_NEAR(out.y, 0, 1e-6f) << c.name;
  }
}

TEST(SlerpTest, ShortestOfOppositeSignsStaysPut) {
  RandomValues random(15);
  for (int i = 0; i < 20; ++i) {
    const Quat q = random.unitQuat();
    const Quat minus{-q.w, -q.x, -q.y, -q.z};
    Quat out;
    // The dot product is -1, so the second end is flipped onto q and both ends coincide for
    // whatever t is drawn. Unflipped, they would be pi apart, where the sine that a slerp divides
    // by vanishes.
    slerpShortest(q, minus, random.uniform(0, 1), 0, &out);
    EXPECT_QUAT_NEAR(out, q, 1e-5f);
  }
}

TEST(SlerpTest, NearlyEqualQuaternionsBlendLinearly) {
  const Quat a{1, 0, 0, 0}, b{0.9999999f, 0.0004f, 0, 0};
  for (auto slerp : {slerpShortest, slerpDirect}) {
    Quat out;
    slerp(a, b, 0.3f, 5, &out);  // spins play no part in a linear blend
    // Expected are w close to 1 and x = 0.3 * 0.0004 = 0.00012; the tolerance is only a few float
    // steps at 1.
    EXPECT_QUAT_NEAR(out, (Quat{0.7f * a.w + 0.3f * b.w, 0.3f * b.x, 0, 0}), 3e-7f);
  }
}

TEST(SlerpTest, DirectDoesNotFlipOntoTheNearHemisphere) {
  const Quat a{1, 0, 0, 0};
  const Quat b = axisAngleQuat(1.5 * kPi, Vector3{1, 0, 0});  // dot with a < 0
  Quat direct, shortest;
  slerpDirect(a, b, 0.5f, 0, &direct);
  slerpShortest(a, b, 0.5f, 0, &shortest);
  // Twice the arctangent reads the angle with the quaternion's sign kept, so a negated result
  // would be a full turn off and fail, unlike in expectSameRotation.
  EXPECT_NEAR(2 * std::atan2(direct.x, direct.w), 0.75 * kPi, 1e-5);
  EXPECT_NEAR(2 * std::atan2(shortest.x, shortest.w), -0.25 * kPi, 1e-5);
}

}  // namespace
