// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/model_mesh.h"

#include <bit>
#include <cmath>
#include <cstring>

// Places solids in one growing mesh frame and turns finished frames into the bytes of a model
// file. Each solid is worked out in local coordinates; its points pass through the placement
// matrix as they are added, and its triangles use the indices handed back. No matrix is kept, so
// later solids simply append and the final shift to the ground acts on plain positions. Counts and
// arrays are copied to the file straight from memory, hence the check on byte order.
static_assert(std::endian::native == std::endian::little, "model files are written as little-endian memory images");

namespace demogen {
namespace {

constexpr float kTwoPi = 6.28318531f;

Matrix34 fromRows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return Matrix34{{a, b, c, 0, d, e, f, 0, g, h, i, 0}};
}

void appendRaw(std::vector<uint8_t>& out, const void* data, size_t bytes) {
  const size_t at = out.size();
  out.resize(at + bytes);
  // An empty vector's data() may be null, which memcpy must not get even for zero bytes.
  if (bytes > 0) std::memcpy(out.data() + at, data, bytes);
}

void appendCount(std::vector<uint8_t>& out, uint32_t value) { appendRaw(out, &value, sizeof value); }

}  // namespace

// A positive angle turns +y towards +z; rotationY turns +z towards +x, and rotationZ +x towards
// +y.
Matrix34 rotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return fromRows(1, 0, 0, 0, c, -s, 0, s, c);
}

Matrix34 rotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return fromRows(c, 0, s, 0, 1, 0, -s, 0, c);
}

Matrix34 rotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return fromRows(c, -s, 0, s, c, 0, 0, 0, 1);
}

Matrix34 translation(float x, float y, float z) { return Matrix34{{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}}; }

// A point goes through b first and a second, so a chain of products reads from parent to child.
Matrix34 operator*(const Matrix34& a, const Matrix34& b) {
  Matrix34 out;
  mul34(a, b, &out);
  return out;
}

uint32_t MeshBuilder::addVertex(const Matrix34& place, Vector3 p, float s, float t) {
  Vector3 world;
  transformPoint34(place, p, &world);
  frame_.positions.insert(frame_.positions.end(), {world.x, world.y, world.z});
  frame_.texCoords.insert(frame_.texCoords.end(), {s, t});
  return static_cast<uint32_t>(frame_.vertexCount() - 1);
}

void MeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
  frame_.indices.insert(frame_.indices.end(), {a, b, c});
}

void MeshBuilder::addBox(const Matrix34& place, Vector3 centre, Vector3 half, UvRect uv) {
  // Each face: its normal n and two edge directions a, b with a x b = n.
  struct Face {
    Vector3 n, a, b;
  };
  static const Face kFaces[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  // Each direction has a single non-zero component, so this gives it the box's half-size along
  // that axis.
  auto sized = [&](Vector3 v) { return Vector3{v.x * half.x, v.y * half.y, v.z * half.z}; };
  for (const Face& f : kFaces) {
    const Vector3 n = sized(f.n), a = sized(f.a), b = sized(f.b);
    auto corner = [&](float ka, float kb) {
      return Vector3{centre.x + n.x + ka * a.x + kb * b.x, centre.y + n.y + ka * a.y + kb * b.y,
                     centre.z + n.z + ka * a.z + kb * b.z};
    };
    // Corners go round n counter-clockwise, and t1 comes first because t grows down the picture
    // while b points up it.
    const uint32_t v0 = addVertex(place, corner(-1, -1), uv.s0, uv.t1);
    const uint32_t v1 = addVertex(place, corner(1, -1), uv.s1, uv.t1);
    const uint32_t v2 = addVertex(place, corner(1, 1), uv.s1, uv.t0);
    const uint32_t v3 = addVertex(place, corner(-1, 1), uv.s0, uv.t0);
    addTriangle(v0, v1, v2);
    addTriangle(v0, v2, v3);
  }
}

void MeshBuilder::addTube(const Matrix34& place, float length, float r0, float r1, int sides, UvRect uv) {
  // The side: two rings with a repeated seam vertex so that s runs 0..1.
  const uint32_t first = static_cast<uint32_t>(frame_.vertexCount());
  for (int i = 0; i <= sides; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(sides);
    const float c = std::cos(kTwoPi * f), s = std::sin(kTwoPi * f);
    const float su = uv.s0 + (uv.s1 - uv.s0) * f;
    // Top and bottom vertices alternate, so pair i starts at first + 2i. With first = 0 and 10
    // sides, the last strip joins 18 and 19 to the seam pair 20 and 21.
    addVertex(place, {r0 * c, r0 * s, 0.0f}, su, uv.t0);
    addVertex(place, {r1 * c, r1 * s, -length}, su, uv.t1);
  }
  for (int i = 0; i < sides; ++i) {
    const uint32_t top = first + 2 * i, bottom = top + 1, nextTop = top + 2, nextBottom = top + 3;
    addTriangle(top, bottom, nextTop);
    addTriangle(nextTop, bottom, nextBottom);
  }
  // The caps have vertices of their own, so that the rim stays sharp.
  const float sm = (uv.s0 + uv.s1) * 0.5f;
  const uint32_t topCentre = addVertex(place, {0, 0, 0}, sm, uv.t0);
  const uint32_t bottomCentre = addVertex(place, {0, 0, -length}, sm, uv.t1);
  const uint32_t rim = static_cast<uint32_t>(frame_.vertexCount());
  for (int i = 0; i < sides; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(sides);
    const float c = std::cos(kTwoPi * f), s = std::sin(kTwoPi * f);
    // A cap maps to one texture point, so its rim needs no seam copy; the modulo below closes it.
    addVertex(place, {r0 * c, r0 * s, 0.0f}, sm, uv.t0);
    addVertex(place, {r1 * c, r1 * s, -length}, sm, uv.t1);
  }
  for (int i = 0; i < sides; ++i) {
    const uint32_t j = (i + 1) % sides;
    addTriangle(topCentre, rim + 2 * i, rim + 2 * j);
    // Reversed order against the top cap, because this one looks down.
    addTriangle(bottomCentre, rim + 2 * j + 1, rim + 2 * i + 1);
  }
}

void MeshBuilder::addSphere(const Matrix34& place, float radius, int rings, int sides, UvRect uv) {
  auto ringT = [&](int j) { return uv.t0 + (uv.t1 - uv.t0) * static_cast<float>(j) / static_cast<float>(rings); };
  // Each pole is one point, given once per sector so that the sector's s sits
  // in its middle; the rings between repeat their seam vertex.
  auto addPole = [&](int j, float z) {
    const uint32_t first = static_cast<uint32_t>(frame_.vertexCount());
    for (int i = 0; i < sides; ++i)
      addVertex(place, {0, 0, z}, uv.s0 + (uv.s1 - uv.s0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides),
                ringT(j));
    return first;
  };
  const uint32_t top = addPole(0, radius);
  const uint32_t firstRing = static_cast<uint32_t>(frame_.vertexCount());
  for (int j = 1; j < rings; ++j) {
    const float polar = 3.14159265f * static_cast<float>(j) / static_cast<float>(rings);
    for (int i = 0; i <= sides; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(sides);
      const float c = std::cos(kTwoPi * f), s = std::sin(kTwoPi * f);
      addVertex(place, {radius * std::sin(polar) * c, radius * std::sin(polar) * s, radius * std::cos(polar)},
                uv.s0 + (uv.s1 - uv.s0) * f, ringT(j));
    }
  }
  const uint32_t bottom = addPole(rings, -radius);
  const uint32_t row = static_cast<uint32_t>(sides + 1);
  for (int i = 0; i < sides; ++i) {
    addTriangle(top + i, firstRing + i, firstRing + i + 1);
    // The last ring is number rings - 2 counted from 0: 8 rings and 12 sides give firstRing + 6 *
    // 13 = firstRing + 78. With rings = 2 it is also the first.
    const uint32_t last = firstRing + (rings - 2) * row + i;
    addTriangle(last, bottom + i, last + 1);
  }
  // Bands between neighbouring rings; with rings = 2 there are none, as both pole fans share the
  // single ring.
  for (int j = 1; j < rings - 1; ++j)
    for (int i = 0; i < sides; ++i) {
      const uint32_t upper = firstRing + (j - 1) * row + i, lower = upper + row;
      addTriangle(upper, lower, upper + 1);
      addTriangle(upper + 1, lower, lower + 1);
    }
}

void MeshBuilder::standOnGround() {
  if (frame_.positions.empty()) return;
  float lowest = frame_.positions[2];
  // Starts at 2 and steps by 3 to visit z only. The minimum must be complete before any vertex
  // moves.
  for (size_t i = 2; i < frame_.positions.size(); i += 3) lowest = std::fmin(lowest, frame_.positions[i]);
  for (size_t i = 2; i < frame_.positions.size(); i += 3) frame_.positions[i] -= lowest;
}

// Every field is a multiple of four bytes, without padding. A frame takes 8 bytes plus 20 per
// vertex and 12 per triangle: a lone 10-sided tube, with 44 vertices and 40 triangles, takes 1368.
// An empty list gives just the 8-byte header.
std::vector<uint8_t> modelFileBytes(const std::vector<MeshFrame>& frames) {
  std::vector<uint8_t> out;
  const uint8_t magic[4] = {'H', '9', 'r', 0};
  appendRaw(out, magic, sizeof magic);
  appendCount(out, static_cast<uint32_t>(frames.size()));
  for (const MeshFrame& f : frames) {
    appendCount(out, static_cast<uint32_t>(f.vertexCount()));
    appendCount(out, static_cast<uint32_t>(f.triangleCount()));
    // The counts above are of vertices and triangles; a reader multiplies them by 3, 2 and 3 to
    // size the arrays that follow.
    appendRaw(out, f.positions.data(), f.positions.size() * sizeof(float));
    appendRaw(out, f.texCoords.data(), f.texCoords.size() * sizeof(float));
    appendRaw(out, f.indices.data(), f.indices.size() * sizeof(uint32_t));
  }
  return out;
}

}  // namespace demogen
