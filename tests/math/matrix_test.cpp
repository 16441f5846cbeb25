// SPDX-License-Identifier: GPL-2.0-or-later
// Matrix34 and Matrix4: each operation in its own convention (row-vector
// block for toMatrix4 and the 3DS layout, column-vector for the transform
// helpers), the documented edge cases and randomised identities.
#include "math_test_util.h"

namespace {

// Lays the block out four floats to a row, with the translation in the last place of each:
// elements 3, 7 and 11.
Matrix34 fromRows(Vector3 r0, Vector3 r1, Vector3 r2, Vector3 t) {
  return Matrix34{{r0.x, r0.y, r0.z, t.x, r1.x, r1.y, r1.z, t.y, r2.x, r2.y, r2.z, t.z}};
}

Vector3 row(const Matrix34& m, int r) { return Vector3{m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]}; }
Vector3 translation(const Matrix34& m) { return Vector3{m.m[3], m.m[7], m.m[11]}; }

// Row-vector form: p.x B[0] + p.y B[1] + p.z B[2] + t, written out here.
Vector3 rowForm(const Matrix34& m, Vector3 p) {
  // The point multiplies the block from the left, so each result component uses a block column,
  // where transformPoint34 uses a row.
  const Vector3 t = translation(m);
  return Vector3{p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + t.x, p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + t.y,
                 p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + t.z};
}

// A random rotation with each block row scaled and a translation.
Matrix34 rotationTimesScale(RandomValues& random) {
  // Scaling whole rows keeps them perpendicular to each other, which inverseOrthogonal34 depends
  // on; scaling columns would break that.
  float rows[9];
  rodrigues(random.uniform(-3, 3), random.unitVector(), rows);
  // Starting at 0.5 keeps every row well away from the zero length that has no inverse.
  const float scale[3] = {random.uniform(0.5f, 3), random.uniform(0.5f, 3), random.uniform(0.5f, 3)};
  Matrix34 m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[4 * r + c] = rows[3 * r + c] * scale[r];
    m.m[4 * r + 3] = random.uniform(-10, 10);
  }
  return m;
}

TEST(Matrix34Test, IdentityAndCopy) {
  // Filled with random values first, so an element that identity34 failed to write would show.
  Matrix34 m = RandomValues(1).matrix34(5);
  identity34(&m);
  const float expected[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  expectArrayNear(m.m, expected, 12, 0);
  const Matrix34 source = RandomValues(2).matrix34(5);
  copy34(source, &m);
  expectArrayNear(m.m, source.m, 12, 0);
}

TEST(Matrix34Test, TransposeBlockKeepsTranslationAndWorksInPlace) {
  Matrix34 m = fromRows({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
  Matrix34 out;
  transposeBlock34(m, &out);
  const float expected[12] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12};
  expectArrayNear(out.m, expected, 12, 0);
  // Input and output are the same matrix here, so an element overwritten before it is read would
  // spoil its mirror image.
  transposeBlock34(m, &m);
  expectArrayNear(m.m, expected, 12, 0);
}

TEST(Matrix34Test, TransformPointUsesColumnFormAndToMatrix4UsesRowForm) {
  const Matrix34 m = fromRows({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 20, 30});
  Vector3 p{1, -1, 2};
  Vector3 out;
  // Column form gives x = 1 - 2 + 6 + 10 = 15. Row form would give 1 - 4 + 14 + 10 = 21, so the
  // numbers tell the two conventions apart.
  transformPoint34(m, p, &out);
  EXPECT_VEC_NEAR(out, (Vector3{1 - 2 + 6 + 10, 4 - 5 + 12 + 20, 7 - 8 + 18 + 30}), 1e-5f);
  // The same products without the translation.
  rotateVector34(m, p, &out);
  EXPECT_VEC_NEAR(out, (Vector3{5, 11, 17}), 1e-5f);

  Matrix4 gl;
  toMatrix4(m, &gl);
  // OpenGL's upper 3x3 (element (r, c) at 4c + r) is the transpose of B.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(gl.m[4 * c + r], m.m[4 * c + r]) << r << "," << c;
  // Elements 12 to 14 hold the translation, and 3, 7, 11 and 15 form the last row 0, 0, 0, 1.
  const float lastRowAndColumn[7] = {gl.m[3], gl.m[7], gl.m[11], gl.m[12], gl.m[13], gl.m[14], gl.m[15]};
  const float expectedLast[7] = {0, 0, 0, 10, 20, 30, 1};
  expectArrayNear(lastRowAndColumn, expectedLast, 7, 0);
  transformPoint4(gl, p, &out);
  EXPECT_VEC_NEAR(out, rowForm(m, p), 1e-5f);

  transformPoint34(m, p, &p);  // in place
  EXPECT_VEC_NEAR(p, (Vector3{15, 31, 47}), 1e-5f);
}

TEST(Matrix34Test, QuatToMatrix34IsTheTransposedRotationAndNotNormalised) {
  RandomValues random(3);
  for (int i = 0; i < 20; ++i) {
    const Vector3 axis = random.unitVector();
    const float angle = random.uniform(-3, 3);
    Matrix34 m;
    quatToMatrix34(axisAngleQuat(angle, axis), &m);
    float rows[9];
    rodrigues(angle, axis, rows);
    for (int r = 0; r < 3; ++r) {
      // The indices are swapped on the expected side: block row r must equal column r of the
      // column-vector rotation.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[4 * r + c], rows[3 * c + r], 1e-5f);
      EXPECT_EQ(m.m[4 * r + 3], 0.0f);
    }
  }
  // Twice a quarter turn about x: the block grows with the square of the
  // length instead of staying a rotation.
  const float h = std::sqrt(2.0f);
  Matrix34 m;
  quatToMatrix34(Quat{h, h, 0, 0}, &m);
  // With h * h = 2 the diagonal is 1 - 2 * 2 = -3 and the off-diagonal 2 * 2 = 4, where a unit
  // quarter turn has 0 and 1.
  EXPECT_VEC_NEAR(row(m, 1), (Vector3{0, -3, 4}), 1e-5f);
  EXPECT_VEC_NEAR(row(m, 2), (Vector3{0, -4, -3}), 1e-5f);
}

TEST(Matrix34Test, ComposeTRSIsRotationTimesScaleWithTranslation) {
  Matrix34 m;
  // A quarter turn about z: quatToMatrix34 rows (0, 1, 0), (-1, 0, 0),
  // (0, 0, 1); times diag(2, 3, 4) scales the columns.
  composeTRS34(1, 2, 3, float(kPi / 2), 0, 0, 1, 2, 3, 4, &m);
  // The unequal scales reveal the order of the product: scaling rows instead of columns would give
  // (0, 2, 0) here.
  EXPECT_VEC_NEAR(row(m, 0), (Vector3{0, 3, 0}), 1e-6f);
  EXPECT_VEC_NEAR(row(m, 1), (Vector3{-2, 0, 0}), 1e-6f);
  EXPECT_VEC_NEAR(row(m, 2), (Vector3{0, 0, 4}), 1e-6f);
  EXPECT_VEC_NEAR(translation(m), (Vector3{1, 2, 3}), 0);
}

TEST(Matrix34Test, InverseOrthogonalGivesIdentityForAnyZeroRow) {
  for (int zeroRow = 0; zeroRow < 3; ++zeroRow) {
    Matrix34 m = RandomValues(4).matrix34(5);
    // The other two rows and the translation stay random, so one zero row alone must trigger the
    // fallback.
    for (int c = 0; c < 3; ++c) m.m[4 * zeroRow + c] = 0;
    // Starts with random contents, so the identity has to be written in full, including a zero
    // translation.
    Matrix34 out = RandomValues(5).matrix34(5);
    EXPECT_EQ(inverseOrthogonal34(m, &out), 0) << zeroRow;
    Matrix34 identity;
    identity34(&identity);
    expectArrayNear(out.m, identity.m, 12, 0);
  }
}

TEST(Matrix34Test, InverseOrthogonalUndoesRotationAndScaleButCopiesTranslation) {
  RandomValues random(6);
  for (int i = 0; i < 20; ++i) {
    const Matrix34 m = rotationTimesScale(random);
    Matrix34 inverse;
    // Stops the test on failure, because the checks below read the inverse.
    ASSERT_EQ(inverseOrthogonal34(m, &inverse), 1);
    for (int r = 0; r < 3; ++r) {
      const Vector3 b = row(m, r);
      const float squared = b.x * b.x + b.y * b.y + b.z * b.z;
      // Each row is divided by its squared length, so a row of length 2 becomes one of length 1/2
      // in the same direction.
      EXPECT_VEC_NEAR(row(inverse, r), (Vector3{b.x / squared, b.y / squared, b.z / squared}), 1e-5f);
    }
    EXPECT_VEC_NEAR(translation(inverse), translation(m), 0);
    // A direction placed with the row form comes back in column form.
    const Vector3 local = random.vector(5);
    Vector3 world = rowForm(m, local), back;
    const Vector3 t = translation(m);
    // The inverse carries the original translation and not its opposite, so the offset has to be
    // removed by hand before going back.
    world = Vector3{world.x - t.x, world.y - t.y, world.z - t.z};
    // The placed vector is the sum of the block rows weighted by local. Its dot product with row r
    // over that row's squared length leaves local's component r, since the other rows are
    // perpendicular.
    rotateVector34(inverse, world, &back);
    EXPECT_VEC_NEAR(back, local, 1e-4f);
  }
}

TEST(Matrix34Test, MulComposesTransformsAndMayOverwriteAnInput) {
  RandomValues random(7);
  for (int i = 0; i < 20; ++i) {
    Matrix34 a = random.matrix34(3), b = random.matrix34(3);
    const Vector3 p = random.vector(4);
    Matrix34 ab;
    mul34(a, b, &ab);
    Vector3 viaB, expected, actual;
    // The product a b applies b first and a second, so the expected point goes through them in
    // that order.
    transformPoint34(b, p, &viaB);
    transformPoint34(a, viaB, &expected);
    transformPoint34(ab, p, &actual);
    EXPECT_VEC_NEAR(actual, expected, 1e-3f);
    // The output is the first input, so mul34 must finish reading a before it changes it. The
    // match with the separate result is exact.
    mul34(a, b, &a);
    expectArrayNear(a.m, ab.m, 12, 0);
  }
}

TEST(Matrix34Test, RotationZAndEulerAngles) {
  Matrix34 z;
  rotationZ34(0.5f, &z);
  // Row 0 is where the row form sends the x axis: turned towards +y for a positive angle.
  EXPECT_VEC_NEAR(row(z, 0), (Vector3{std::cos(0.5f), std::sin(0.5f), 0}), 1e-6f);
  EXPECT_VEC_NEAR(row(z, 1), (Vector3{-std::sin(0.5f), std::cos(0.5f), 0}), 1e-6f);
  EXPECT_VEC_NEAR(row(z, 2), (Vector3{0, 0, 1}), 0);
  EXPECT_VEC_NEAR(translation(z), (Vector3{0, 0, 0}), 0);

  // One angle at a time: a turns about z, b about x, c about y (rows in the
  // row-vector form, so each is the transpose of the column rotation).
  const float s = std::sin(0.7f), c = std::cos(0.7f);
  // The signs differ between the angles. Read as images of the axes in row form, a turns x towards
  // +y, b turns y towards -z and c turns x towards +z.
  const struct {
    float a, b, c;
    Vector3 rows[3];
  } cases[] = {
      {0.7f, 0, 0, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}}},
      {0, 0.7f, 0, {{1, 0, 0}, {0, c, -s}, {0, s, c}}},
      {0, 0, 0.7f, {{c, 0, s}, {0, 1, 0}, {-s, 0, c}}},
  };
  for (const auto& e : cases) {
    Matrix34 m;
    eulerToMatrix34(e.a, e.b, e.c, &m);
    for (int r = 0; r < 3; ++r) EXPECT_VEC_NEAR(row(m, r), e.rows[r], 1e-6f);
    EXPECT_VEC_NEAR(translation(m), (Vector3{0, 0, 0}), 0);
  }
}

TEST(Matrix34Test, EulerAnglesGiveOrthonormalBlocks) {
  RandomValues random(8);
  for (int i = 0; i < 20; ++i) {
    Matrix34 m;
    // The range goes past half a turn in both directions, and all three angles are combined,
    // unlike the single-angle cases above.
    eulerToMatrix34(random.uniform(-4, 4), random.uniform(-4, 4), random.uniform(-4, 4), &m);
    const Vector3 v = random.vector(3);
    Vector3 out;
    rotateVector34(m, v, &out);
    // A block with orthonormal rows keeps the length of every vector, so this needs no expected
    // matrix and no knowledge of the order of the turns.
    EXPECT_NEAR(length(out), length(v), 1e-4f);
  }
}

TEST(Matrix4Test, MulIsColumnMajor) {
  // a translates by (1, 2, 3); b scales by 2. a.b scales first.
  Matrix4 a{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
  const Matrix4 b{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
  Matrix4 ab;
  mul4(a, b, &ab);
  const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  expectArrayNear(ab.m, expected, 16, 0);
  Vector3 p{1, 1, 1};
  // (1, 1, 1) is scaled to (2, 2, 2) and then moved to (3, 4, 5); moving first would give (4, 6,
  // 8). The point is also its own output.
  transformPoint4(ab, p, &p);
  EXPECT_VEC_NEAR(p, (Vector3{3, 4, 5}), 0);
  mul4(a, b, &a);  // in place
  expectArrayNear(a.m, expected, 16, 0);
}

TEST(Matrix4Test, InverseTimesMatrixIsIdentity) {
  RandomValues random(9);
  for (int i = 0; i < 50; ++i) {
    Matrix4 a;
    // The entries are not built to be invertible but come from a fixed seed, so the same matrices
    // are tried on each run. The wider tolerance below leaves room for rounding in poorly
    // conditioned ones.
    for (float& v : a.m) v = random.uniform(-5, 5);
    Matrix4 inverse, product;
    inverse4(a, &inverse);
    mul4(a, inverse, &product);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectArrayNear(product.m, identity, 16, 2e-3f);
  }
}

TEST(Matrix4Test, InverseNeedsPivotingAwayFromZeroDiagonals) {
  // A permutation with a scale: every diagonal element is 0.
  const Matrix4 a{{0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 5, 0, 0, 1, 0, 0}};
  // The first column has its one nonzero value, 4, in the last row, so elimination without a row
  // exchange would divide by zero at the first step.
  Matrix4 inverse, product;
  inverse4(a, &inverse);
  // Multiplies in the opposite order from the test above, so the inverse is checked from the left
  // as well.
  mul4(inverse, a, &product);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  expectArrayNear(product.m, identity, 16, 1e-6f);
}

TEST(Matrix4Test, SingularMatricesInvertToIdentity) {
  const Matrix4 cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1}},  // column 1 = 2 column 0
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
  };
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const Matrix4& a : cases) {
    // Not initialised, so all sixteen elements have to come from inverse4. The last case has three
    // good pivots and fails at the fourth, so the identity must also replace partly computed
    // values.
    Matrix4 inverse;
    inverse4(a, &inverse);
    expectArrayNear(inverse.m, identity, 16, 0);
  }
}

}  // namespace
