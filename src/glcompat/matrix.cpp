// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/matrix.h"

#include <cmath>

namespace glcompat {

// Builds and combines column-major matrices. The builders start from the identity that a default
// Mat4 holds and overwrite only the elements that differ. multiply gives a product whose right
// factor acts on a vector first, which lookAt uses to move the eye to the origin before turning.
// normalMatrix is derived from inverse, so it inherits the identity fallback for a singular
// matrix. The functions share no state and need no order of calls.
Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Row of a times column of b. Translation by x = 5 times scaling by 2 keeps 5 in m[12],
      // while the opposite order gives 2 * 5 = 10, so callers must not swap the factors.
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = sum;
    }
  return r;
}

Mat4 translation(float x, float y, float z) {
  Mat4 r;
  // The fourth column is multiplied by a vector's w, so points with w = 1 move and directions with
  // w = 0 do not.
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 scaling(float x, float y, float z) {
  Mat4 r;
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

Mat4 rotation(float degrees, float x, float y, float z) {
  Mat4 r;
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero axis has no direction and would divide by zero below, so the result is the identity.
  if (length == 0.0f) return r;
  x /= length;
  y /= length;
  z /= length;
  const float radians = degrees * 3.14159265358979323846f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
  // Axis-angle formula, which holds only for the unit axis made above. For 90 degrees about z, c
  // is about 0 and s is 1, so m[1] = 1 and m[4] = -1, turning +x into +y.
  r.m[0] = x * x * t + c;
  r.m[1] = y * x * t + z * s;
  r.m[2] = x * z * t - y * s;
  r.m[4] = x * y * t - z * s;
  r.m[5] = y * y * t + c;
  r.m[6] = y * z * t + x * s;
  r.m[8] = x * z * t + y * s;
  r.m[9] = y * z * t - x * s;
  r.m[10] = z * z * t + c;
  return r;
}

// Each pair of bounds must differ, since their differences are divisors. With left 0 and right
// 800, m[0] = 0.0025 and m[12] = -1, so x = 800 lands on 1.
Mat4 orthographic(double left, double right, double bottom, double top, double nearZ, double farZ) {
  Mat4 r;
  r.m[0] = static_cast<float>(2.0 / (right - left));
  r.m[5] = static_cast<float>(2.0 / (top - bottom));
  // Negative because the eye looks down -z: with near 1 and far 3, z = -1 maps to -1 and z = -3 to
  // 1.
  r.m[10] = static_cast<float>(-2.0 / (farZ - nearZ));
  r.m[12] = static_cast<float>(-(right + left) / (right - left));
  r.m[13] = static_cast<float>(-(top + bottom) / (top - bottom));
  r.m[14] = static_cast<float>(-(farZ + nearZ) / (farZ - nearZ));
  return r;
}

Mat4 perspective(double fovyDegrees, double aspect, double nearZ, double farZ) {
  Mat4 r;
  const double radians = fovyDegrees / 2.0 * 3.14159265358979323846 / 180.0;
  const double deltaZ = farZ - nearZ;
  const double sine = std::sin(radians);
  // These three are divisors below; if one is zero the caller gets the identity.
  if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return r;
  const double cotangent = std::cos(radians) / sine;
  r.m[0] = static_cast<float>(cotangent / aspect);
  r.m[5] = static_cast<float>(cotangent);
  r.m[10] = static_cast<float>(-(farZ + nearZ) / deltaZ);
  // Puts -z into w for the perspective divide, which is why the identity's 1 in m[15] must be
  // cleared. With near 1 and far 3, z = -3 gives 3 over w = 3, the far plane's 1.
  r.m[11] = -1.0f;
  r.m[14] = static_cast<float>(-2.0 * nearZ * farZ / deltaZ);
  r.m[15] = 0.0f;
  return r;
}

namespace {

void normalize3(double v[3]) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of turning into NaNs.
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// out must not be a or b, since their elements are still read after out[0] is written.
void cross3(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

Mat4 lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
            double upY, double upZ) {
  double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
  const double up[3] = {upX, upY, upZ};
  normalize3(forward);
  double side[3];
  cross3(forward, up, side);
  // up need not be perpendicular to forward, so this cross product can be shorter than 1. newUp
  // needs no such step, being the product of two perpendicular unit vectors.
  normalize3(side);
  double newUp[3];
  cross3(side, forward, newUp);
  Mat4 r;
  for (int i = 0; i < 3; ++i) {
    // The axes fill the rows, not the columns: that is the inverse of the camera's rotation,
    // taking world directions into eye space.
    r.m[i * 4 + 0] = static_cast<float>(side[i]);
    r.m[i * 4 + 1] = static_cast<float>(newUp[i]);
    r.m[i * 4 + 2] = static_cast<float>(-forward[i]);
  }
  return multiply(r, translation(static_cast<float>(-eyeX), static_cast<float>(-eyeY), static_cast<float>(-eyeZ)));
}

Mat4 inverse(const Mat4& a) {
  // Cofactor expansion in double precision.
  const float* m = a.m;
  double inv[16];
  // inv collects the transposed cofactors, still to be divided by the determinant.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first column of a times the first row of inv gives the determinant, reusing cofactors
  // already computed.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  Mat4 r;
  if (det == 0.0) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}

void normalMatrix(const Mat4& modelview, float out[9]) {
  // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling. scaling(2,
  // 1, 1) gives out[0] = 0.5, so the results are not unit length in general.
  const Mat4 inv = inverse(modelview);
  // (M^-1)^T: column c, row r of the result is element (row c, column r) of M^-1.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r * 4 + c];
}

// out must not overlap v, which is read again for each row.
void transform(const Mat4& a, const float v[4], float out[4]) {
  for (int row = 0; row < 4; ++row)
    out[row] = a.m[row] * v[0] + a.m[4 + row] * v[1] + a.m[8 + row] * v[2] + a.m[12 + row] * v[3];
}

}  // namespace glcompat
