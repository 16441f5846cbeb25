// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the math and spline tests: seeded random values, element-wise
// comparison, and rotations written out independently of the library.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "math/math.h"

constexpr double kPi = 3.141592653589793;

// A fixed seed repeats the same engine sequence on each run, so a failure can be reproduced. The
// distribution's mapping to floats is left to the standard library, so values may differ between
// platforms.
class RandomValues {
 public:
  explicit RandomValues(unsigned seed) : engine_(seed) {}
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  // Braces evaluate left to right, so x, y and z take their draws in a fixed order.
  Vector3 vector(float range) { return Vector3{uniform(-range, range), uniform(-range, range), uniform(-range, range)}; }
  Vector3 unitVector() {
    while (true) {
      const Vector3 v = vector(1.0f);
      const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      // Very short vectors are drawn again, since dividing by a length near zero would magnify
      // rounding errors.
      if (length > 0.1f) return Vector3{v.x / length, v.y / length, v.z / length};
    }
  }
  Quat unitQuat() {
    const Vector3 axis = unitVector();
    // Half the angle stays within 1.5, short of a quarter turn, so w is always positive.
    const float angle = uniform(-3.0f, 3.0f);
    return Quat{std::cos(angle / 2), axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2),
                axis.z * std::sin(angle / 2)};
  }
  Matrix34 matrix34(float range) {
    Matrix34 m;
    for (float& v : m.m) v = uniform(-range, range);
    return m;
  }

 private:
  std::mt19937 engine_;
};

// Expects a unit axis. The work is done in double and rounded once at the end.
inline Quat axisAngleQuat(double angle, Vector3 axis) {
  return Quat{float(std::cos(angle / 2)), float(axis.x * std::sin(angle / 2)), float(axis.y * std::sin(angle / 2)),
              float(axis.z * std::sin(angle / 2))};
}

// The rotation by `angle` about the unit `axis` in column-vector form
// (Rodrigues): rows[3r + c].
inline void rodrigues(double angle, Vector3 axis, float rows[9]) {
  const double n[3] = {axis.x, axis.y, axis.z};
  const double c = std::cos(angle), s = std::sin(angle);
  // The matrix form of the cross product with the axis. A quarter turn about z gives the rows (0,
  // -1, 0), (1, 0, 0), (0, 0, 1).
  const double cross[3][3] = {{0, -n[2], n[1]}, {n[2], 0, -n[0]}, {-n[1], n[0], 0}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      rows[3 * r + col] = float((r == col ? c : 0.0) + s * cross[r][col] + (1 - c) * n[r] * n[col]);
}

inline float length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A macro, so failures report the caller's line. Put braced values in parentheses, or the
// preprocessor splits them at their commas. The locals evaluate a and b once, and the do-while
// makes it one statement after an unbraced loop.
#define EXPECT_VEC_NEAR(a, b, tolerance)    \
  do {                                      \
    const Vector3 va_ = (a), vb_ = (b);     \
    EXPECT_NEAR(va_.x, vb_.x, (tolerance)); \
    EXPECT_NEAR(va_.y, vb_.y, (tolerance)); \
    EXPECT_NEAR(va_.z, vb_.z, (tolerance)); \
  } while (0)

// Compares components, so q and -q count as different although they turn a vector the same way.
#define EXPECT_QUAT_NEAR(a, b, tolerance)   \
  do {                                      \
    const Quat qa_ = (a), qb_ = (b);        \
    EXPECT_NEAR(qa_.w, qb_.w, (tolerance)); \
    EXPECT_NEAR(qa_.x, qb_.x, (tolerance)); \
    EXPECT_NEAR(qa_.y, qb_.y, (tolerance)); \
    EXPECT_NEAR(qa_.z, qb_.z, (tolerance)); \
  } while (0)

// Element-wise comparison of two float arrays.
inline void expectArrayNear(const float* actual, const float* expected, int count, float tolerance) {
  // A tolerance of 0 demands equal values. The index is printed because the reported line is this
  // one for every element.
  for (int i = 0; i < count; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}
