// SPDX-License-Identifier: GPL-2.0-or-later
// Shadow mapping: the pieces of the shadowed render path that are pure
// logic, kept apart so that they can be checked without a driver that has
// every capability. The GL work lives in PLAYER_3DS (scene_player_shadow.cpp).
#pragma once

#include "math/math.h"

// The light the shadows are cast from, as the layer fills it each frame.
struct EmitterView {
  Vector3 position, target, up;
  float nearPlane, farPlane, fov;  // fov in degrees
  float polygonOffsetFactor;
  int polygonOffsetUnits;
};

constexpr int kShadowMode16Bit = 1;
constexpr int kShadowMode8Bit = 2;

// The 16-bit form needs register combiners (native or emulated); everything
// else runs 8-bit.
int chooseShadowMode(int hasRegisterCombiners, int shadowMaps16Bit);
// The log line that names the chosen form and what its combiners run on.
const char* shadowModeLogLine(int mode, int hasRegisterCombiners, bool emulatedCombiners);
// Polygon-offset units scaled to the depth buffer: units * 2^(bits - 8) in
// the 8-bit form, * 2^(bits - 16) in the 16-bit form (exponent modulo 32).
int scaledPolygonOffsetUnits(int units, int depthBits, int mode);
// An emitter camera's planes and angle kept usable: near at least 1, far at
// least 2, field of view within 1..180 degrees.
void clampEmitterPlanes(float* nearPlane, float* farPlane, float* fov);
