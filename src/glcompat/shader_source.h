// SPDX-License-Identifier: GPL-2.0-or-later
// The GLSL ES 3.00 source of the program a key stands for: the vertex
// stage transforms, lights per vertex with GL 1.x's equations and generates
// texture coordinates; the fragment stage runs the texture units' functions,
// the colour sum, fog and the alpha test. Both read the state's values from
// the uniforms named in kUniformNames.
#pragma once

#include <string>

#include "glcompat/program_key.h"

namespace glcompat {

// Attribute slots, bound before linking.
enum Attribute : int {
  kPositionAttribute = 0,
  kNormalAttribute = 1,
  kColorAttribute = 2,
  kSecondaryColorAttribute = 3,
  kTexCoordAttribute = 4,  // + unit
  kAttributeCount = kTexCoordAttribute + kTextureUnits,
};
extern const char* const kAttributeNames[kAttributeCount];

std::string vertexShaderSource(const ProgramKey& key);
std::string fragmentShaderSource(const ProgramKey& key);

}  // namespace glcompat
