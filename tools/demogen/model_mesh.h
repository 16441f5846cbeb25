// SPDX-License-Identifier: GPL-2.0-or-later
// Meshes for the character model files: a builder that places simple
// solids (boxes, tubes, spheres) with a matrix and collects one animation
// frame's vertices, texture coordinates and triangles, and the writer of the
// model file.
//
// Matrices are the scene library's Matrix34 read in column-vector form
// (world = B p + t, composed with mul34), the form of transformPoint34.
// Every triangle is wound counter-clockwise seen from outside, so the
// program's per-vertex normals (summed face normals) point outwards.
#pragma once

#include <cstdint>
#include <vector>

#include "math/math.h"

namespace demogen {

// A rectangle of the texture: s from s0 to s1, t from t0 (top) to t1.
struct UvRect {
  float s0, t0, s1, t1;
};

struct MeshFrame {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<float> texCoords;   // s, t per vertex
  std::vector<uint32_t> indices;  // three per triangle
  int vertexCount() const { return static_cast<int>(positions.size() / 3); }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

class MeshBuilder {
 public:
  // A box of half-sizes `half` centred on `centre` (local coordinates), each
  // face showing the whole of `uv`.
  void addBox(const Matrix34& place, Vector3 centre, Vector3 half, UvRect uv);
  // A closed tube from the local origin down to z = -length, radius r0 at
  // the top and r1 at the bottom; s runs around it, t down it.
  void addTube(const Matrix34& place, float length, float r0, float r1, int sides, UvRect uv);
  // A sphere around the local origin with its poles on z (rings >= 2); s
  // runs around it from +x through +y, t from the top pole down.
  void addSphere(const Matrix34& place, float radius, int rings, int sides, UvRect uv);
  // Moves the whole mesh up or down so that its lowest point is at z = 0.
  void standOnGround();

  const MeshFrame& frame() const { return frame_; }

 private:
  uint32_t addVertex(const Matrix34& place, Vector3 p, float s, float t);
  void addTriangle(uint32_t a, uint32_t b, uint32_t c);
  MeshFrame frame_;
};

// Column-vector form rotations about the local axes (radians, right-handed)
// and a translation.
Matrix34 rotationX(float angle);
Matrix34 rotationY(float angle);
Matrix34 rotationZ(float angle);
Matrix34 translation(float x, float y, float z);
// a then b applied in a's frame: the matrix of a . b.
Matrix34 operator*(const Matrix34& a, const Matrix34& b);

// The bytes of a model file holding `frames` in order: the magic 'H' '9'
// 'r' 0, the frame count, then each frame's counts, positions, texture
// coordinates and triangles, all little-endian.
std::vector<uint8_t> modelFileBytes(const std::vector<MeshFrame>& frames);

}  // namespace demogen
