// SPDX-License-Identifier: GPL-2.0-or-later
// Shapes for the sample scenes, with mapping coordinates.
#include <cmath>

#include "demogen/scene3ds.h"

namespace demogen {
namespace {

// Builds textured triangle meshes for boxes, grids, walls, cylinders, spheres and tori as flat
// lists of positions, mapping coordinates and 16-bit face indices. Flat faces are made from a
// corner and two edges; curved shapes lay out rows of vertices first and then join neighbouring
// rows with quads. Closed rows repeat their first point at the end so that the mapping can finish
// there instead of jumping back. Corner order decides which way a face looks, so it must be kept
// when a shape changes.
constexpr float kPi = 3.14159265358979f;

// Returns the new vertex's index. It must fit 16 bits, so one mesh can hold at most 65536
// vertices.
uint16_t addVertex(MeshData* m, float x, float y, float z, float u, float v) {
  m->vertices.insert(m->vertices.end(), {x, y, z});
  m->texels.insert(m->texels.end(), {u, v});
  return static_cast<uint16_t>(m->vertices.size() / 3 - 1);
}

void addQuad(MeshData* m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  // Splits along the a-c diagonal; both triangles keep the turning direction of a, b, c, d.
  m->faces.insert(m->faces.end(), {a, b, c, a, c, d});
}

// A quad from a corner and two edge vectors (the face looks along e1 x e2).
void addFace(MeshData* m, V3 corner, V3 e1, V3 e2, float repeat) {
  const auto at = [&](float s, float t) {
    return addVertex(m, corner[0] + s * e1[0] + t * e2[0], corner[1] + s * e1[1] + t * e2[1],
                     corner[2] + s * e1[2] + t * e2[2], s * repeat, t * repeat);
  };
  addQuad(m, at(0, 0), at(1, 0), at(1, 1), at(0, 1));
}

}  // namespace

// c is the centre and s the full size. Each face gets four vertices of its own, 24 in all, because
// its mapping starts afresh.
MeshData boxMesh(V3 c, V3 s, float repeat) {
  MeshData m;
  const float x0 = c[0] - s[0] / 2, y0 = c[1] - s[1] / 2, z0 = c[2] - s[2] / 2;
  const float x1 = x0 + s[0], y1 = y0 + s[1], z1 = z0 + s[2];
  addFace(&m, {x0, y0, z0}, {0, s[1], 0}, {s[0], 0, 0}, repeat);   // bottom, -z
  addFace(&m, {x0, y0, z1}, {s[0], 0, 0}, {0, s[1], 0}, repeat);   // top, +z
  addFace(&m, {x0, y0, z0}, {s[0], 0, 0}, {0, 0, s[2]}, repeat);   // front, -y
  addFace(&m, {x1, y1, z0}, {-s[0], 0, 0}, {0, 0, s[2]}, repeat);  // back, +y
  addFace(&m, {x0, y1, z0}, {0, -s[1], 0}, {0, 0, s[2]}, repeat);  // left, -x
  addFace(&m, {x1, y0, z0}, {0, s[1], 0}, {0, 0, s[2]}, repeat);   // right, +x
  (void)x1;
  (void)y1;
  return m;
}

MeshData gridMesh(V3 c, float width, float depth, int cells, float repeat) {
  MeshData m;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float s = float(i) / cells, t = float(j) / cells;
      addVertex(&m, c[0] - width / 2 + s * width, c[1] - depth / 2 + t * depth, c[2], s * repeat, t * repeat);
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Rows hold cells + 1 vertices. With cells = 2, cell (1, 1) has a = 4 and joins 4, 5, 8, 7,
      // which looks up.
      const uint16_t a = uint16_t(j * (cells + 1) + i);
      addQuad(&m, a, uint16_t(a + 1), uint16_t(a + cells + 2), uint16_t(a + cells + 1));
    }
  return m;
}

MeshData wallMesh(V3 c, float width, float height, float repeat) {
  MeshData m;
  // Width along +x and height along +z make the wall look towards -y.
  addFace(&m, {c[0] - width / 2, c[1], c[2] - height / 2}, {width, 0, 0}, {0, 0, height}, repeat);
  return m;
}

MeshData cylinderMesh(V3 base, float radius, float height, int sides, float repeat) {
  MeshData m;
  for (int k = 0; k <= 1; ++k)
    for (int i = 0; i <= sides; ++i) {
      const float a = 2 * kPi * i / sides;
      // Dividing the height by the circumference gives the texture the same scale up the side as
      // around it.
      addVertex(&m, base[0] + radius * std::cos(a), base[1] + radius * std::sin(a), base[2] + k * height,
                repeat * float(i) / sides, repeat * k * height / (2 * kPi * radius));
    }
  for (int i = 0; i < sides; ++i) {
    const uint16_t a = uint16_t(i), b = uint16_t(i + 1), c = uint16_t(i + 1 + sides + 1), d = uint16_t(i + sides + 1);
    addQuad(&m, a, b, c, d);
  }
  // The cap has its own vertices for a round cut of the texture, whatever repeat is. The bottom
  // stays open.
  const uint16_t top = addVertex(&m, base[0], base[1], base[2] + height, 0.5f, 0.5f);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    const uint16_t p = addVertex(&m, base[0] + radius * std::cos(a0), base[1] + radius * std::sin(a0),
                                 base[2] + height, 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
    const uint16_t q = addVertex(&m, base[0] + radius * std::cos(a1), base[1] + radius * std::sin(a1),
                                 base[2] + height, 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
    m.faces.insert(m.faces.end(), {top, p, q});
  }
  return m;
}

MeshData sphereMesh(V3 c, V3 r, int rings, int sides) {
  MeshData m;
  for (int j = 0; j <= rings; ++j) {
    // phi climbs from the bottom pole to the top. Both pole rows shrink to a point, so one
    // triangle of each quad there has practically no area.
    const float phi = kPi * j / rings - kPi / 2;
    for (int i = 0; i <= sides; ++i) {
      const float a = 2 * kPi * i / sides;
      addVertex(&m, c[0] + r[0] * std::cos(phi) * std::cos(a), c[1] + r[1] * std::cos(phi) * std::sin(a),
                c[2] + r[2] * std::sin(phi), float(i) / sides, float(j) / rings);
    }
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < sides; ++i) {
      const uint16_t a = uint16_t(j * (sides + 1) + i);
      addQuad(&m, a, uint16_t(a + 1), uint16_t(a + sides + 2), uint16_t(a + sides + 1));
    }
  return m;
}

MeshData torusMesh(V3 c, float major, float minor, int rings, int sides) {
  MeshData m;
  for (int j = 0; j <= rings; ++j) {
    const float a = 2 * kPi * j / rings;
    for (int i = 0; i <= sides; ++i) {
      const float b = 2 * kPi * i / sides;
      const float d = major + minor * std::cos(b);
      addVertex(&m, c[0] + d * std::cos(a), c[1] + d * std::sin(a), c[2] + minor * std::sin(b), 4.0f * j / rings,
                float(i) / sides);
    }
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < sides; ++i) {
      const uint16_t a = uint16_t(j * (sides + 1) + i);
      // Rows here follow each other along the large circle, so the step to the next row comes
      // first to make the faces look outwards.
      addQuad(&m, a, uint16_t(a + sides + 1), uint16_t(a + sides + 2), uint16_t(a + 1));
    }
  return m;
}

}  // namespace demogen
