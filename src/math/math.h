// SPDX-License-Identifier: GPL-2.0-or-later
// The scene engine's small math library: a vector, a quaternion, the
// engine's own affine matrix (Matrix34) that holds every object and node
// transform, and the 4x4 matrix handed to OpenGL (Matrix4).
//
// Conventions, stated once for the whole library:
//   - All stored values are 32-bit floats; sums are formed in double and
//     the results stored as floats.
//   - Angles are in radians.
//   - The world is Z-up, as in 3D Studio.
//   - Quat is (w, x, y, z), scalar first. A rotation by angle a about the
//     axis (ax, ay, az) is (cos(a/2), ax sin(a/2), ay sin(a/2), az sin(a/2));
//     the axis is used as given, never normalised.
//   - Matrix34 is 12 floats, three rows of four, row-major: element (r, c)
//     is m[4r + c]. Columns 0..2 form the 3x3 block B, column 3 the
//     translation t = (m[3], m[7], m[11]). Row r of B is the world
//     direction of the local axis r (ROW-VECTOR form): a local point p lands
//     at p.x B[0] + p.y B[1] + p.z B[2] + t. This is how a 3D Studio mesh
//     matrix reads when each axis is written as one row.
//   - Some operations read the same block in COLUMN-VECTOR form
//     (out_r = B[r] . p); each operation below says which form it uses.
//   - Matrix4 is 16 floats in OpenGL order (column-major): element
//     (row r, column c) is m[4c + r].
//
// Every function writes its output completely. An output may not alias an
// input unless the comment says so.
#pragma once

struct Vector3 {
  float x, y, z;
};

struct Quat {
  float w, x, y, z;
};

struct Matrix34 {
  float m[12];
};

struct Matrix4 {
  float m[16];
};

// ---------------------------------------------------------------- Matrix34
void identity34(Matrix34* m);
void copy34(const Matrix34& src, Matrix34* dst);
// dst.B = transpose of src.B, dst.t = src.t. dst may be &src.
void transposeBlock34(const Matrix34& src, Matrix34* dst);
// Block from q in the transposed (row-vector) layout, q NOT normalised, so
// a non-unit q gives a scaled, sheared block. t = 0.
void quatToMatrix34(const Quat& q, Matrix34* m);
// Places an object: block = R . S with S = diag(sx, sy, sz) and R the
// rotation by `angle` about (ax, ay, az) through quatToMatrix34; t is
// (tx, ty, tz).
void composeTRS34(float tx, float ty, float tz, float angle, float ax, float ay, float az, float sx,
                  float sy, float sz, Matrix34* m);
// Inverse of a block of orthogonal (not necessarily unit) rows: each row is
// divided by its own squared length, so used in column-vector form it maps
// world directions back to local ones. The translation is copied, not
// inverted. A row of squared length exactly 0 gives the identity and 0;
// otherwise 1.
int inverseOrthogonal34(const Matrix34& src, Matrix34* dst);
// out = a . b with an implicit bottom row (0, 0, 0, 1): out.B = a.B b.B,
// out.t = a.B b.t + a.t. out may be &a or &b.
void mul34(const Matrix34& a, const Matrix34& b, Matrix34* out);
// Identity with B[0] = (cos, sin, 0), B[1] = (-sin, cos, 0).
void rotationZ34(float angle, Matrix34* m);
// Column-vector form: out_r = B[r] . p + t_r. out may be &p.
void transformPoint34(const Matrix34& m, const Vector3& p, Vector3* out);
// Column-vector form without translation: out_r = B[r] . v. out may be &v.
void rotateVector34(const Matrix34& m, const Vector3& v, Vector3* out);
// Block from three angles (row-vector form): alone, a turns about z, b
// about x and c about y; together the rows are those written out in
// matrix34.cpp. t = 0.
void eulerToMatrix34(float a, float b, float c, Matrix34* m);
// The only way a Matrix34 reaches OpenGL: column c (0..2) of out is block
// row c, column 3 is (t, 1). So OpenGL applies the row-vector form, and its
// upper 3x3 is the transpose of B.
void toMatrix4(const Matrix34& m, Matrix4* out);

// ---------------------------------------------------------------- Matrix4
// out = a . b in the column-major sense. out may be &a or &b.
void mul4(const Matrix4& a, const Matrix4& b, Matrix4* out);
// First three components of m . (p, 1); no division by w. out may be &p.
void transformPoint4(const Matrix4& m, const Vector3& p, Vector3* out);
// General inverse by Gauss-Jordan with full pivoting in double precision.
// A singular matrix gives the identity.
void inverse4(const Matrix4& src, Matrix4* dst);

// ---------------------------------------------------------------- Quat
// Hamilton product a (x) b. out may be &a or &b.
void quatMul(const Quat& a, const Quat& b, Quat* out);
// Logarithm of a^-1 (x) b as (0, v): the half-angle times the unit axis of
// the relative rotation, for unit inputs. Used for spline control
// quaternions.
void quatLnDiff(const Quat& a, const Quat& b, Quat* out);
// The standard rotation matrix of q, normalised: rows[3r + c] is element
// (r, c) in column-vector form, i.e. the transpose of the quatToMatrix34
// layout. The zero quaternion gives the identity.
void quatToRotation(const Quat& q, float rows[9]);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc,
// adding `spins` extra half-arcs of pi radians in quaternion space (a full
// turn of the rotation each).
void slerpShortest(const Quat& a, const Quat& b, float t, int spins, Quat* out);
// As slerpShortest, but without flipping b onto a's hemisphere.
void slerpDirect(const Quat& a, const Quat& b, float t, int spins, Quat* out);
