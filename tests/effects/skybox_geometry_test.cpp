// SPDX-License-Identifier: GPL-2.0-or-later
// The sky's fixed geometry without GL: every triangle of the cube and the
// cloud sphere turns counter-clockwise as seen from the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "effects/skybox.h"

namespace {

// (b - a) x (c - a) . a < 0: the normal points back at the viewer in the
// centre, so the triangle turns counter-clockwise from there.
bool facesTheCentre(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  const Vector3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const Vector3 m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  return n.x * m.x + n.y * m.y + n.z * m.z < 0;
}

TEST(SkyGeometry, CubeFacesTurnCounterClockwiseFromTheCentre) {
  for (int f = 0; f < 6; ++f) {
    const SkyFace& face = kSkyFaces[f];
    for (int t = 0; t < 2; ++t) {
      const SkyCorner* c[3];
      for (int k = 0; k < 3; ++k) c[k] = &face.corners[face.triangles[3 * t + k]];
      EXPECT_TRUE(facesTheCentre({c[0]->x, c[0]->y, c[0]->z}, {c[1]->x, c[1]->y, c[1]->z},
                                 {c[2]->x, c[2]->y, c[2]->z}))
          << "face " << f << " triangle " << t;
    }
  }
}

TEST(SkyGeometry, CloudSphereIsClosedAndFacesInwardOnRadius100) {
  const Vector3* v = cloudSphereVertices();
  const unsigned short* t = cloudSphereTriangles();
  for (int i = 0; i < kCloudVertexCount; ++i)
    EXPECT_NEAR(std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z), 100.0f, 1e-3f);
  EXPECT_EQ(v[0].z, 100.0f);
  EXPECT_NEAR(v[1].x, 0.0f, 1e-4f);  // the first sector starts on +y
  EXPECT_GT(v[1].y, 0.0f);
  // Closed and consistently wound: every edge is crossed once each way.
  std::map<std::pair<int, int>, int> edges;
  for (int i = 0; i < kCloudTriangleCount; ++i) {
    EXPECT_TRUE(facesTheCentre(v[t[3 * i]], v[t[3 * i + 1]], v[t[3 * i + 2]])) << i;
    for (int k = 0; k < 3; ++k) edges[{t[3 * i + k], t[3 * i + (k + 1) % 3]}] += 1;
  }
  EXPECT_EQ(edges.size(), 3u * kCloudTriangleCount);
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

}  // namespace
