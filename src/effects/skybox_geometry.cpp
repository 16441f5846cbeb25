// SPDX-License-Identifier: GPL-2.0-or-later
// The fixed geometry every skybox shares: the six cube faces and the cloud
// sphere with its texture-coordinate table.
#include <cmath>

#include "effects/skybox.h"
#include "effects/skybox_local.h"

// Corners with their texture coordinates; the triangle lists index them.
// Seen from the centre every triangle turns counter-clockwise, so the faces
// survive back-face culling. With z up, Stex4 is the sky and Stex5 the
// ground.
const SkyFace kSkyFaces[6] = {
    // Stex0, y = -100
    {{{-100, -100, -100, 0, 1}, {100, -100, -100, 1, 1}, {-100, -100, 100, 0, 0}, {100, -100, 100, 1, 0}},
     {1, 0, 3, 2, 3, 0}},
    // Stex1, x = -100
    {{{-100, 100, -100, 0, 1}, {-100, 100, 100, 0, 0}, {-100, -100, -100, 1, 1}, {-100, -100, 100, 1, 0}},
     {0, 1, 2, 3, 2, 1}},
    // Stex2, y = 100
    {{{-100, 100, -100, 1, 1}, {100, 100, -100, 0, 1}, {-100, 100, 100, 1, 0}, {100, 100, 100, 0, 0}},
     {2, 0, 3, 1, 3, 0}},
    // Stex3, x = 100
    {{{100, 100, -100, 1, 1}, {100, 100, 100, 1, 0}, {100, -100, -100, 0, 1}, {100, -100, 100, 0, 0}},
     {1, 0, 3, 2, 3, 0}},
    // Stex4, z = 100
    {{{-100, 100, 100, 0, 0}, {100, 100, 100, 1, 0}, {-100, -100, 100, 0, 1}, {100, -100, 100, 1, 1}},
     {0, 1, 2, 3, 2, 1}},
    // Stex5, z = -100
    {{{-100, 100, -100, 0, 1}, {100, 100, -100, 1, 1}, {-100, -100, -100, 0, 0}, {100, -100, -100, 1, 0}},
     {1, 0, 3, 2, 3, 0}},
};

namespace {

constexpr int kSectors = 16;
constexpr int kRings = 7;  // latitude circles between the poles
constexpr float kRadius = 100.0f;
constexpr int kBottomPole = 1 + kRings * kSectors;

int ringVertex(int ring, int sector) { return 1 + ring * kSectors + sector % kSectors; }

struct CloudSphere {
  Vector3 vertices[kCloudVertexCount];
  unsigned short triangles[3 * kCloudTriangleCount];

  CloudSphere() {
    placeVertices();
    int n = 0;
    auto add = [&](int a, int b, int c) {
      triangles[n++] = static_cast<unsigned short>(a);
      triangles[n++] = static_cast<unsigned short>(b);
      triangles[n++] = static_cast<unsigned short>(c);
    };
    // Sectors advance from +y towards +x, which from the centre looking
    // up turns counter-clockwise; every triangle below follows that turn.
    for (int j = 0; j < kSectors; ++j) add(0, ringVertex(0, j), ringVertex(0, j + 1));
    for (int k = 0; k + 1 < kRings; ++k) {
      for (int j = 0; j < kSectors; ++j) {
        add(ringVertex(k, j), ringVertex(k + 1, j), ringVertex(k + 1, j + 1));
        add(ringVertex(k, j), ringVertex(k + 1, j + 1), ringVertex(k, j + 1));
      }
    }
    for (int j = 0; j < kSectors; ++j) add(kBottomPole, ringVertex(kRings - 1, j + 1), ringVertex(kRings - 1, j));
  }

  void placeVertices() {
    const double step = M_PI / 8.0;  // 22.5 degrees, for bands and sectors alike
    vertices[0] = {0.0f, 0.0f, kRadius};
    for (int k = 0; k < kRings; ++k) {
      const double theta = (k + 1) * step;
      for (int j = 0; j < kSectors; ++j) {
        const double phi = j * step;
        vertices[ringVertex(k, j)] = {float(kRadius * std::sin(theta) * std::sin(phi)),
                                      float(kRadius * std::sin(theta) * std::cos(phi)),
                                      float(kRadius * std::cos(theta))};
      }
    }
    vertices[kBottomPole] = {0.0f, 0.0f, -kRadius};
  }
};

const CloudSphere& cloudSphere() {
  static const CloudSphere sphere;
  return sphere;
}

// Computed on the first cloud draw and kept until the process ends.
bool g_cloudTableReady = false;
float g_cloudTable[2 * kCloudVertexCount];

}  // namespace

const Vector3* cloudSphereVertices() { return cloudSphere().vertices; }
const unsigned short* cloudSphereTriangles() { return cloudSphere().triangles; }

const float* cloudTexCoords() { return g_cloudTableReady ? g_cloudTable : nullptr; }

// The unit direction of each vertex projected onto the ground plane, so the
// cloud picture is laid over the dome from above.
void computeCloudTexCoords() {
  if (g_cloudTableReady) return;
  const Vector3* v = cloudSphereVertices();
  for (int i = 0; i < kCloudVertexCount; ++i) {
    const float r = std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z);
    g_cloudTable[2 * i] = r > 0.0f ? v[i].x / r : 0.0f;
    g_cloudTable[2 * i + 1] = r > 0.0f ? v[i].y / r : 0.0f;
  }
  g_cloudTableReady = true;
}
