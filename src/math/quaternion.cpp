// SPDX-License-Identifier: GPL-2.0-or-later
// Quaternion operations: product, the logarithm used for spline control
// points, conversion to a rotation matrix, and the two slerps.
#include <cmath>

#include "math/math.h"

namespace {

constexpr double kPi = 3.141592653589793;
// 2 pi rounded to float: what a relative rotation of exactly half a turn in
// quaternion space reports as its angle.
constexpr float kTwoPiFloat = 6.2831855f;

double dot(const Quat& a, const Quat& b) {
  return double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

struct SlerpWeights {
  double a, b;
};

// Weights of the two ends for an arc of cosine `d` (already made
// non-negative by the caller when it wants the shorter arc). Nearly equal
// ends blend linearly, where sin(theta) would lose all precision.
SlerpWeights slerpWeights(double d, double absD, float t, int spins) {
  if (1.0 - absD < 1e-6) return SlerpWeights{1.0 - t, t};
  const double theta = std::acos(d);
  const double phi = t * (theta + spins * kPi);
  const double s = std::sin(theta);
  return SlerpWeights{std::sin(theta - phi) / s, std::sin(phi) / s};
}

void blend(const Quat& a, double wa, const Quat& b, double wb, Quat* out) {
  *out = Quat{float(wa * a.w + wb * b.w), float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y),
              float(wa * a.z + wb * b.z)};
}

}  // namespace

void quatMul(const Quat& a, const Quat& b, Quat* out) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  *out = Quat{float(aw * bw - ax * bx - ay * by - az * bz), float(aw * bx + ax * bw + ay * bz - az * by),
              float(aw * by - ax * bz + ay * bw + az * bx), float(aw * bz + ax * by - ay * bx + az * bw)};
}

void quatLnDiff(const Quat& a, const Quat& b, Quat* out) {
  const double n = dot(a, a);
  const double k = n == 0.0 ? 1.0 : 1.0 / n;
  const Quat inverse{float(a.w * k), float(-a.x * k), float(-a.y * k), float(-a.z * k)};
  Quat r;
  quatMul(inverse, b, &r);

  const double g = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
  // The dot product of the inputs, not of r: the cosine of the half-angle
  // for unit inputs.
  const double h = dot(a, b);
  double theta = h != 0.0 ? std::atan(g / h) : double(kTwoPiFloat);
  if (g != 0.0) theta /= g;
  *out = Quat{0.0f, float(theta * r.x), float(theta * r.y), float(theta * r.z)};
}

void quatToRotation(const Quat& q, float rows[9]) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n = w * w + x * x + y * y + z * z;
  const double s = n == 0.0 ? 1.0 : 2.0 / n;
  const double xs = x * s, ys = y * s, zs = z * s;
  const double wx = w * xs, wy = w * ys, wz = w * zs;
  const double xx = x * xs, xy = x * ys, xz = x * zs;
  const double yy = y * ys, yz = y * zs, zz = z * zs;
  const double values[9] = {1 - (yy + zz), xy - wz,       xz + wy,  //
                            xy + wz,       1 - (xx + zz), yz - wx,  //
                            xz - wy,       yz + wx,       1 - (xx + yy)};
  for (int i = 0; i < 9; ++i) rows[i] = float(values[i]);
}

void slerpShortest(const Quat& a, const Quat& b, float t, int spins, Quat* out) {
  double d = dot(a, b);
  double sign = 1.0;
  if (d < 0.0) {
    sign = -1.0;
    d = -d;
  }
  const SlerpWeights w = slerpWeights(d, d, t, spins);
  blend(a, w.a, b, sign * w.b, out);
}

void slerpDirect(const Quat& a, const Quat& b, float t, int spins, Quat* out) {
  const double d = dot(a, b);
  const SlerpWeights w = slerpWeights(d, std::fabs(d), t, spins);
  blend(a, w.a, b, w.b, out);
}
