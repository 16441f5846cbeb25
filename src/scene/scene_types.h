// SPDX-License-Identifier: GPL-2.0-or-later
// The scene model's small records: cameras, lights and draw-list entries.
#pragma once

#include "math/math.h"
#include "scene/shadow_reach.h"

class GlObject;

struct Camera {
  Matrix4 modelview;   // read back from GL after applyCamera
  Matrix4 projection;
  alignas(16) Matrix4 combined;  // projection . modelview
  char name[128];
  Vector3 position, target, up;
  float nearPlane = 1.0f, farPlane = 2.0f;
  float fov = 45.0f;  // vertical, degrees
  float aspect = 1.0f;

  Camera() : modelview{}, projection{}, combined{}, name{}, position{}, target{}, up{} {}
  // Sets both GL matrices from the camera and reads them back.
  // `widening` multiplies the aspect (a wide frame's, see sideWidening).
  void applyCamera(float widening = 1.0f);
};

struct Light {
  int disabled = 0;  // 1: left out of this frame's lights
  char name[128] = {};
  int isSpot = 1;
  Vector3 position{0.0f, 0.0f, 1.0f};
  Vector3 target{0.0f, 0.0f, -1.0f};
  float spotCutoff = 180.0f;  // degrees
  float spotExponent = 0.0f;
  float constantAttenuation = 1.0f, linearAttenuation = 0.0f, quadraticAttenuation = 0.0f;
  float ambient[3] = {0.0f, 0.0f, 0.0f};
  float diffuse[3] = {1.0f, 1.0f, 1.0f};
  float specular[3] = {1.0f, 1.0f, 1.0f};

  // Sets GL light `glLight` (GL_LIGHT0 + k) from this light.
  void applyLight(unsigned glLight) const;
};

struct DrawEntry {
  int visible;
  GlObject* object;
  float distance;  // squared distance to the eye for blended objects, 0 for opaque, -1 culled
  // Where the shadow pass can darken the object, found each shadowed frame:
  // with kInBoxes, the player's shadowBoxes from shadowBoxFirst on.
  ShadowReach shadowReach;
  int shadowBoxFirst, shadowBoxCount;
};

// Object flag bits, set per frame by the layer.
constexpr int OBJ_NOLIGHT = 1;
constexpr int OBJ_NOSHADOW = 2;
constexpr int OBJ_HIDDEN = 4;
// Set once by the effect that owns a callback-drawn object whose callback
// draws a lit mesh with the material as applied and changes no other state
// (a torus knot): its pixels are then as opaque as a mesh's.
constexpr int OBJ_DRAWS_AS_MESH = 8;
