// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/shadow.h"

#include <cstdint>

// Chooses the shadow form and derives from a given form the log text and the polygon offset scale,
// while clampEmitterPlanes stands apart, editing the caller's values in place.
int chooseShadowMode(int hasRegisterCombiners, int shadowMaps16Bit) {
  return (hasRegisterCombiners == 1 && shadowMaps16Bit == 1) ? kShadowMode16Bit : kShadowMode8Bit;
}

const char* shadowModeLogLine(int mode, int hasRegisterCombiners, bool emulatedCombiners) {
  if (mode == kShadowMode16Bit)
    return emulatedCombiners ? "\n PROGRAM: -- Using 16bit ShadowMapping [On fragment_program]"
                             : "\n PROGRAM: -- Using 16bit ShadowMapping [On register_combiners]";
  // Without combiners the emulation flag has no say.
  if (hasRegisterCombiners == 1)
    return emulatedCombiners ? "\n PROGRAM: -- Using 8bit ShadowMapping [On fragment_program]"
                             : "\n PROGRAM: -- Using 8bit ShadowMapping [On register_combiners]";
  return "\n PROGRAM: -- Using 8bit ShadowMapping [On texture_env_combine]";
}

int scaledPolygonOffsetUnits(int units, int depthBits, int mode) {
  // Since % keeps the sign, adding 32 holds the shift count within 0..31 when depthBits is below
  // the form's own bits: in the 8-bit form 0 bits give 24, while 24 bits give 16, scaling units by
  // 65536.
  const int exponent = ((depthBits - (mode == kShadowMode16Bit ? 16 : 8)) % 32 + 32) % 32;
  // Integer multiplication as the hardware path expects; wraps like it.
  return static_cast<int>(static_cast<uint32_t>(units) * (uint32_t{1} << exponent));
}

void clampEmitterPlanes(float* nearPlane, float* farPlane, float* fov) {
  if (*nearPlane < 1.0f) *nearPlane = 1.0f;
  if (*farPlane < 2.0f) *farPlane = 2.0f;
  if (*fov > 180.0f)
    *fov = 180.0f;
  else if (*fov < 1.0f)
    *fov = 1.0f;
}
