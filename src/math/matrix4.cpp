// SPDX-License-Identifier: GPL-2.0-or-later
// Matrix4: OpenGL's column-major 4x4 matrix, element (r, c) at m[4c + r].
#include <cmath>
#include <utility>

#include "math/math.h"

namespace {

// A matrix in double precision, indexed [row][column], for the inversion.
using Grid = double[4][4];

struct Pivot {
  int row, column;
  double value;
};

// The element of largest magnitude among rows and columns step..3, scanning
// row by row; the first one found wins a tie.
Pivot findPivot(const Grid a, int step) {
  Pivot best{step, step, 0.0};
  for (int r = step; r < 4; ++r)
    for (int c = step; c < 4; ++c)
      if (std::fabs(a[r][c]) > std::fabs(best.value)) best = Pivot{r, c, a[r][c]};
  return best;
}

void swapRows(Grid a, int r1, int r2) {
  if (r1 != r2)
    for (int c = 0; c < 4; ++c) std::swap(a[r1][c], a[r2][c]);
}

void swapColumns(Grid a, int c1, int c2) {
  if (c1 != c2)
    for (int r = 0; r < 4; ++r) std::swap(a[r][c1], a[r][c2]);
}

// One in-place Gauss-Jordan step about the pivot at (k, k): afterwards the
// grid holds, in column k and row k, the matching parts of the inverse.
void eliminate(Grid a, int k) {
  const double pivot = a[k][k];
  for (int r = 0; r < 4; ++r)
    if (r != k) a[r][k] = -a[r][k] / pivot;
  for (int r = 0; r < 4; ++r) {
    if (r == k) continue;
    for (int c = 0; c < 4; ++c)
      if (c != k) a[r][c] += a[r][k] * a[k][c];
  }
  for (int c = 0; c < 4; ++c)
    if (c != k) a[k][c] /= pivot;
  a[k][k] = 1.0 / pivot;
}

void setIdentity(Matrix4* m) {
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

void mul4(const Matrix4& a, const Matrix4& b, Matrix4* out) {
  Matrix4 result;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += double(a.m[4 * k + r]) * b.m[4 * c + k];
      result.m[4 * c + r] = float(sum);
    }
  }
  *out = result;
}

void transformPoint4(const Matrix4& m, const Vector3& p, Vector3* out) {
  const double in[4] = {p.x, p.y, p.z, 1.0};
  double result[3];
  for (int r = 0; r < 3; ++r) {
    result[r] = 0.0;
    for (int k = 0; k < 4; ++k) result[r] += double(m.m[4 * k + r]) * in[k];
  }
  *out = Vector3{float(result[0]), float(result[1]), float(result[2])};
}

void inverse4(const Matrix4& src, Matrix4* dst) {
  Grid a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = src.m[4 * c + r];

  // The permuted matrix P.A.Q is inverted in place; the inverse of A is then
  // Q.(P.A.Q)^-1.P, so every row exchange becomes a column exchange of the
  // result and vice versa, undone last step first.
  int pivotRow[4], pivotColumn[4];
  double determinant = 1.0;
  for (int k = 0; k < 4; ++k) {
    const Pivot pivot = findPivot(a, k);
    determinant *= pivot.value;
    if (determinant == 0.0) {
      setIdentity(dst);
      return;
    }
    pivotRow[k] = pivot.row;
    pivotColumn[k] = pivot.column;
    swapRows(a, k, pivot.row);
    swapColumns(a, k, pivot.column);
    eliminate(a, k);
  }
  for (int k = 3; k >= 0; --k) {
    swapColumns(a, k, pivotRow[k]);
    swapRows(a, k, pivotColumn[k]);
  }

  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) dst->m[4 * c + r] = float(a[r][c]);
}
