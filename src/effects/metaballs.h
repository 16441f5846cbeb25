// SPDX-License-Identifier: GPL-2.0-or-later
// MetaballField: a blob surface. Up to 8 moving balls (16 at most by
// construction) whose summed field is sampled on a fixed 32 x 32 x 32 grid
// around the origin and turned into triangles by marching cubes at iso-level
// 1. The balls move on fixed patterns turned by the layer time, and their
// strengths swell with the smoothed left and right music levels
// (effects/music_levels.h). The scene draws the surface with the effect's
// material, with one or two sets of texture coordinates taken from the
// direction of each vertex from the centre.
// Lifecycle: createMetaballField (all storage at once) -> every frame the
// effect is active: moveBalls, evaluate, then draw (which rebuilds the
// surface on the first draw after evaluate) -> destroyMetaballField. Ball
// motion, evaluate and rebuildSurface need no GL.
#pragma once

constexpr int kMetaGridSize = 32;         // grid points per axis; index k stands for k - 16
constexpr int kMetaMaxBalls = 16;         // by construction
constexpr int kMetaMaxVertices = 24000;  // 8000 triangles, three vertices each, none shared

struct MetaballField {
  float grid[kMetaGridSize][kMetaGridSize][kMetaGridSize];  // [x][y][z], z fastest
  int dirty;  // 1: the grid changed and the surface is rebuilt before the next draw
  int triangleCount;
  int vertexCount;  // 3 per triangle
  float* vertices;    // x, y, z, 1
  float* texCoords0;  // (x, y) / r
  float* texCoords1;  // (x, z) / r
  unsigned* indices;  // 0, 1, 2, ... set once
  float* normals;     // flat face normal x, y, z, 0
  float rowCache[kMetaMaxBalls][3];  // per ball: squared z and y distances, squared strength
  float* balls;  // x, y, z, strength per ball (grid coordinates)
  int ballCount;
  void* storage;  // the one block the five vertex arrays are carved from

  // One smoothing step of the metaLevels, then placeBalls with them capped
  // at 0.7. t: layer time in frames.
  void moveBalls(float t);
  // The balls' pattern for ballCount at layer time t with the given levels
  // (already capped). Fatal "Bad value !" for a ball count outside 1..8.
  void placeBalls(float t, float left, float right);
  // Recomputes the grid from the balls; dirty = 1.
  void evaluate();
  // Marching cubes over the cells 1..30 on every axis, with flat normals.
  // Fatal "Internal error !" past kMetaMaxVertices.
  void rebuildSurface();
  // Rebuilds when dirty, then draws with the GL state as it is (the scene
  // has applied the material and the matrix). envMapped 1 (the material's
  // EnvMapped): texCoords0 on texture unit 0 and texCoords1 on unit 1;
  // otherwise texCoords0 only. Leaves face culling off.
  void draw(int envMapped);
};

// Fatal "Too many balls !" above kMetaMaxBalls. Balls start at zero.
MetaballField* createMetaballField(int ballCount);
// Frees the balls, the vertex storage and the record; null is ignored.
void destroyMetaballField(MetaballField* field);

// The classic marching-cubes tables (Bourke's corner and edge numbering).
extern const int kMetaEdgeTable[256];
extern const int kMetaTriangleTable[256][16];
