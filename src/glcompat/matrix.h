// SPDX-License-Identifier: GPL-2.0-or-later
// The 4x4 matrices of the fixed-function transform, column-major as GL keeps
// them (element [column * 4 + row]), with the operations the matrix calls
// of GL 1.x define.
#pragma once

namespace glcompat {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Mat4 multiply(const Mat4& a, const Mat4& b);  // a * b
Mat4 translation(float x, float y, float z);
Mat4 scaling(float x, float y, float z);
// A rotation by `degrees` about the axis (x, y, z), as glRotatef makes it.
Mat4 rotation(float degrees, float x, float y, float z);
Mat4 orthographic(double left, double right, double bottom, double top, double nearZ, double farZ);
Mat4 perspective(double fovyDegrees, double aspect, double nearZ, double farZ);
Mat4 lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
            double upY, double upZ);
// The inverse; the identity when the matrix has none.
Mat4 inverse(const Mat4& a);
// The upper-left 3x3 of the inverse transpose, column-major: what turns
// object-space normals into eye space.
void normalMatrix(const Mat4& modelview, float out[9]);
// out = a * v for a 4-vector.
void transform(const Mat4& a, const float v[4], float out[4]);

}  // namespace glcompat
