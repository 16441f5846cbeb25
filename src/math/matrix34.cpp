// SPDX-License-Identifier: GPL-2.0-or-later
// Matrix34: the engine's affine transform. See math.h for the row-vector /
// column-vector conventions; each function below uses the one its comment
// in math.h names.
#include <cmath>

#include "math/math.h"

namespace {

// Block element (r, c).
inline float at(const Matrix34& m, int r, int c) { return m.m[4 * r + c]; }

// Column 3 is left out, so transformPoint34 can add the translation itself and rotateVector34 can
// do without it.
double rowDot(const Matrix34& m, int r, const Vector3& v) {
  return double(at(m, r, 0)) * v.x + double(at(m, r, 1)) * v.y + double(at(m, r, 2)) * v.z;
}

double squaredRowLength(const Matrix34& m, int r) {
  double sum = 0.0;
  for (int c = 0; c < 3; ++c) sum += double(at(m, r, c)) * at(m, r, c);
  return sum;
}

}  // namespace

void identity34(Matrix34* m) {
  for (float& value : m->m) value = 0.0f;
  m->m[0] = m->m[5] = m->m[10] = 1.0f;
}

void copy34(const Matrix34& src, Matrix34* dst) { *dst = src; }

void transposeBlock34(const Matrix34& src, Matrix34* dst) {
  const Matrix34 in = src;  // dst may be src
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) dst->m[4 * r + c] = at(in, c, r);
    dst->m[4 * r + 3] = at(in, r, 3);
  }
}

void quatToMatrix34(const Quat& q, Matrix34* m) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  // For q = (cos(a/2), 0, 0, sin(a/2)) row 0 comes out as (cos a, sin a, 0), the same layout as
  // rotationZ34.
  const double block[3][3] = {
      {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
      {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
      {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)},
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m->m[4 * r + c] = float(block[r][c]);
    m->m[4 * r + 3] = 0.0f;
  }
}

void composeTRS34(float tx, float ty, float tz, float angle, float ax, float ay, float az, float sx,
                  float sy, float sz, Matrix34* m) {
  Matrix34 scale;
  identity34(&scale);
  scale.m[0] = sx;
  scale.m[5] = sy;
  scale.m[10] = sz;

  const float half = angle * 0.5f;
  const float s = std::sin(half);
  Matrix34 rotation;
  quatToMatrix34(Quat{std::cos(half), ax * s, ay * s, az * s}, &rotation);

  // m = R . (S . I): the scale acts first along the local axes.
  identity34(m);
  // mul34 puts the scales on the columns of R, so sx = 2 doubles m[0], m[4] and m[8]. Swapping the
  // two products would scale the rows instead.
  mul34(scale, *m, m);
  mul34(rotation, *m, m);
  // The translation goes in last: mul34 would run a t already present in m through the scale and
  // the rotation.
  m->m[3] = tx;
  m->m[7] = ty;
  m->m[11] = tz;
}

int inverseOrthogonal34(const Matrix34& src, Matrix34* dst) {
  const Matrix34 in = src;  // tolerate dst == src
  double squared[3];
  for (int r = 0; r < 3; ++r) {
    squared[r] = squaredRowLength(in, r);
    // The squares are summed in double, where even the smallest float does not underflow, so this
    // holds only for a row of three zeros. Very short rows still pass and give very large results.
    if (squared[r] == 0.0) {
      identity34(dst);
      return 0;
    }
  }
  for (int r = 0; r < 3; ++r) {
    // A row (0, 2, 0) has squared length 4 and becomes (0, 0.5, 0), whose dot product with the old
    // row is 1.
    for (int c = 0; c < 3; ++c) dst->m[4 * r + c] = float(at(in, r, c) / squared[r]);
    dst->m[4 * r + 3] = at(in, r, 3);
  }
  return 1;
}

void mul34(const Matrix34& a, const Matrix34& b, Matrix34* out) {
  Matrix34 result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The implicit bottom row contributes only to column 3, where its 1 adds a's translation
      // once.
      double sum = c == 3 ? double(at(a, r, 3)) : 0.0;
      for (int k = 0; k < 3; ++k) sum += double(at(a, r, k)) * at(b, k, c);
      result.m[4 * r + c] = float(sum);
    }
  }
  *out = result;
}

void rotationZ34(float angle, Matrix34* m) {
  identity34(m);
  const float c = std::cos(angle), s = std::sin(angle);
  m->m[0] = c;
  m->m[1] = s;
  m->m[4] = -s;
  m->m[5] = c;
}

void transformPoint34(const Matrix34& m, const Vector3& p, Vector3* out) {
  // out->x is written before rows 1 and 2 are evaluated, so with out == &p they would otherwise
  // read the new x.
  const Vector3 in = p;
  out->x = float(rowDot(m, 0, in) + at(m, 0, 3));
  out->y = float(rowDot(m, 1, in) + at(m, 1, 3));
  out->z = float(rowDot(m, 2, in) + at(m, 2, 3));
}

void rotateVector34(const Matrix34& m, const Vector3& v, Vector3* out) {
  const Vector3 in = v;
  out->x = float(rowDot(m, 0, in));
  out->y = float(rowDot(m, 1, in));
  out->z = float(rowDot(m, 2, in));
}

void eulerToMatrix34(float a, float b, float c, Matrix34* m) {
  const double sA = std::sin(double(a)), cA = std::cos(double(a));
  const double sB = std::sin(double(b)), cB = std::cos(double(b));
  const double sC = std::sin(double(c)), cC = std::cos(double(c));
  // With b = c = 0 this reduces to the rotationZ34 block. When cos b is 0 and sin b is 1, rows 0
  // and 1 depend only on a - c, so different angle pairs give the same matrix.
  const double block[3][3] = {
      {sA * sB * sC + cA * cC, sA * cB, cA * sC - sA * sB * cC},
      {cA * sB * sC - sA * cC, cA * cB, -cA * sB * cC - sA * sC},
      {-sC * cB, sB, cB * cC},
  };
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) m->m[4 * r + col] = float(block[r][col]);
    m->m[4 * r + 3] = 0.0f;
  }
}

void toMatrix4(const Matrix34& m, Matrix4* out) {
  for (int c = 0; c < 3; ++c) {
    // Block row c fills four consecutive floats, which OpenGL reads as a column; that alone makes
    // the transpose.
    for (int k = 0; k < 3; ++k) out->m[4 * c + k] = at(m, c, k);
    out->m[4 * c + 3] = 0.0f;
  }
  out->m[12] = m.m[3];
  out->m[13] = m.m[7];
  out->m[14] = m.m[11];
  out->m[15] = 1.0f;
}
