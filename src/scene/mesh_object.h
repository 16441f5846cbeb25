// SPDX-License-Identifier: GPL-2.0-or-later
// GlObject: one drawable object of a scene. A mesh imported from the scene
// file (geometry brought into object space once, normals computed, drawn
// from vertex arrays in one indexed call), or a custom object added by an
// effect (a box, a material, a world matrix and a draw callback). Both take
// part in culling, sorting and shadows alike.
// Lifecycle: created by the scene's import or addObject; its world matrix is
// rewritten by node animation every frame; destroyed with the scene. The
// material belongs to the scene.
#pragma once

#include <cstdint>

#include "math/math.h"
#include "scene/scene_types.h"
#include "scene/shadow_reach.h"

class Material;

class GlObject {
 public:
  using DrawCallback = void (*)(GlObject* object);

  // A mesh; vertices are 3 floats each in the file's world space, texels 2
  // floats each or null, faces 3 indices each; fileMatrix is the file's 12
  // floats (X axis, Y axis, Z axis, origin).
  static GlObject* createMesh(const char* name, int vertexCount, const float* vertices, const float* texels,
                              int faceCount, const uint16_t* faces, Material* material, const float* fileMatrix,
                              const Vector3& pivot);
  static GlObject* createCustom(Material* material, const char* name, const Matrix34& world, const float* boxMin,
                                const float* boxMax, DrawCallback callback);
  static void destroy(GlObject* object);

  void setWorldMatrix(const Matrix34& m) { worldMatrix = m; }
  void saveMorphCopies();
  void morph(const GlObject* source, const GlObject* target, float t);
  // `backwards`: the faces last to first (each face's corners in their
  // order), so that "less or equal" keeps the winner "less" gave.
  void draw(int applyMaterial, float time, bool backwards = false);

  DrawCallback drawCallback = nullptr;
  int isCustom = 0;
  void* storage = nullptr;  // one tracked block holding the five mesh arrays
  Matrix34 meshMatrix{};
  Vector3 pivot{};
  Vector3 boxMin{}, boxMax{};  // object space
  int hasMorphCopies = 0;
  float* morphVertices = nullptr;
  float* morphTexCoords = nullptr;
  float* morphNormals = nullptr;
  float* vertices = nullptr;   // x, y, z, 1 per vertex
  float* normals = nullptr;    // x, y, z, 0 per vertex
  float* texCoords = nullptr;  // u, v per vertex
  uint32_t* indices = nullptr; // 3 per face
  uint32_t* backwardIndices = nullptr;  // the same faces, last first
  int faceCount = 0, vertexCount = 0;
  Material* material = nullptr;
  Matrix34 worldMatrix{};
  int flags = 0;  // OBJ_NOLIGHT, OBJ_NOSHADOW, OBJ_HIDDEN
  // A mesh whose vertices all lie in one plane, and never move (a morphed
  // mesh is not flat): the shadow pass can bound where it is darkened.
  int isFlat = 0;
  ReceiverPlane flatPlane{};
  char name[128] = {};

 private:
  void carveStorage();
  void toObjectSpace(const float* fileVertices);
  void computeNormals();
  void resetBox();
  void widenBox(const float* v);
  void padBox();
};
