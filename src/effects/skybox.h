// SPDX-License-Identifier: GPL-2.0-or-later
// SkyBox: the distant background of a layer. Six textured faces of a cube
// around the viewer and, optionally, a slowly turning cloud dome blended
// over them. It is drawn right after the clear and before the scene, with
// the camera's orientation but not its position, so the sky never comes
// closer as the camera travels; depth testing is off, so the scene always
// covers it.
// Lifecycle: createSkyBox (loads its seven materials) -> setTime + draw
// every frame the layer shows -> releaseSkyBox. The face and dome geometry
// is fixed and shared by every skybox; the dome's texture coordinates are
// computed on the first draw of a skybox with clouds and kept for the life
// of the process.
#pragma once

#include "math/math.h"

class Material;

struct SkyBox {
  Material* clouds;    // null when no cloud picture was named
  Material* faces[6];  // Stex0 .. Stex5
  float rotationTime;  // layer frames; turns the clouds one degree per frame
  float materialTime;  // layer frames; handed to the materials' apply
  // A face whose every fragment is opaque is drawn without blending (its
  // blend would leave the fragment as it is); false blends every face, to
  // compare pictures.
  bool unblendedOpaqueFaces = true;
  // Drawn after the opaque meshes of the frame, only where they left
  // nothing (see PLAYER_3DS::Backdrop); false draws it first, under
  // everything, to compare pictures.
  bool behindOpaqueMeshes = true;

  void setTime(float t);
  // direction: where the camera looks (any length; the zero vector is
  // passed on as it is); up: the camera's up vector; reset 1 starts from
  // the driver's default state. Leaves depth testing off and, after
  // clouds, the matrix mode on the texture matrix with the cloud drift in
  // it.
  void draw(const Vector3& direction, const Vector3& up, int reset);
};

// A skybox from picture names (clouds may be null); each material is loaded
// at once, so a missing picture fails here.
SkyBox* createSkyBox(const char* clouds, const char* stex0, const char* stex1, const char* stex2,
                     const char* stex3, const char* stex4, const char* stex5);
// Unloads and frees the materials and the record; null is ignored.
void releaseSkyBox(SkyBox* sky);

// ---------------------------------------------------------------- fixed geometry
// A face corner: position and texture coordinate.
struct SkyCorner {
  float x, y, z, s, t;
};
// A face of the cube (half-size 100): four corners, two triangles over
// them, each wound counter-clockwise as seen from the centre.
struct SkyFace {
  SkyCorner corners[4];
  unsigned char triangles[6];
};
extern const SkyFace kSkyFaces[6];  // Stex0 .. Stex5

// The cloud sphere (radius 100, poles on z): 8 bands of 22.5 degrees, 16
// sectors of 22.5 degrees from the +y axis; vertex 0 is the top pole, then
// 7 rings of 16, then the bottom pole.
constexpr int kCloudVertexCount = 2 + 7 * 16;
constexpr int kCloudTriangleCount = 16 + 6 * 32 + 16;
const Vector3* cloudSphereVertices();         // kCloudVertexCount positions
const unsigned short* cloudSphereTriangles();  // 3 x kCloudTriangleCount indices
// The dome's texture coordinates (s, t per sphere vertex), null until the
// first draw of a skybox with clouds.
const float* cloudTexCoords();
