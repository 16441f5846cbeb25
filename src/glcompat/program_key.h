// SPDX-License-Identifier: GPL-2.0-or-later
// ProgramKey: what of the fixed-function state decides the shader program
// a draw runs, in a few dozen bytes. Everything else (matrices, colours,
// light and material values, fog distances, planes) goes into uniforms, so
// that a show needs few programs and a frame, once they exist, compiles
// none. Fields that do not matter in the state they are in (the combine
// settings of a unit not in GL_COMBINE, the texture generation of a disabled
// unit) are left zero, so that they do not make programs of their own.
#pragma once

#include <cstdint>
#include <type_traits>

#include "glcompat/fixed_state.h"

namespace glcompat {

// How a unit's texture was given, as far as the texture functions care;
// kNone: no picture was given to it (name 0, or never an image), and GL
// draws as if the unit were off.
enum class TextureBase : uint8_t { kRgba, kRgb, kAlpha, kLuminance, kLuminanceAlpha, kIntensity, kNone };

enum class TexGenKind : uint8_t { kOff, kObjectLinear, kEyeLinear, kSphereMap };
enum class EnvKind : uint8_t { kModulate, kReplace, kDecal, kBlend, kAdd, kCombine };
enum class CombineFunction : uint8_t { kReplace, kModulate, kAdd, kAddSigned, kInterpolate, kSubtract, kDot3Rgb, kDot3Rgba };
// kTexture0 + n: the crossbar's GL_TEXTUREn.
enum class CombineSource : uint8_t { kTexture, kConstant, kPrimaryColor, kPrevious, kTexture0 };
enum class CombineOperand : uint8_t { kSrcColor, kOneMinusSrcColor, kSrcAlpha, kOneMinusSrcAlpha };
enum class LightKind : uint8_t { kOff, kDirectional, kPositional, kSpot };
enum class FogKind : uint8_t { kOff, kLinear, kExp, kExp2 };

struct UnitKey {
  uint8_t target = 0;  // 0: off, 1: 2D, 2: 1D (drawn as 2D of height 1)
  TextureBase base = TextureBase::kRgba;
  EnvKind env = EnvKind::kModulate;
  TexGenKind texGen[4] = {};
  CombineFunction rgbFunction = CombineFunction::kReplace, alphaFunction = CombineFunction::kReplace;
  CombineSource rgbSource[3] = {}, alphaSource[3] = {};
  CombineOperand rgbOperand[3] = {}, alphaOperand[3] = {};
};

struct ProgramKey {
  uint8_t lighting = 0;
  LightKind lights[kLights] = {};
  uint8_t localViewer = 0, separateSpecular = 0, normalize = 0;
  uint8_t colorMaterial = 0;  // 0: off; else 1 + GL_EMISSION, AMBIENT, DIFFUSE, SPECULAR, AMBIENT_AND_DIFFUSE in that order
  FogKind fog = FogKind::kOff;
  uint8_t alphaTest = 0;  // 0: every fragment passes; else 1 + (function - GL_NEVER)
  uint8_t colorSum = 0;
  uint8_t flat = 0;
  UnitKey units[kTextureUnits];

  bool operator==(const ProgramKey& other) const;
  uint32_t hash() const;
};
static_assert(std::has_unique_object_representations_v<ProgramKey>, "keys compare as bytes");

// The base formats of the textures bound to a unit's two targets.
struct UnitTextures {
  TextureBase texture2D = TextureBase::kRgba, texture1D = TextureBase::kRgba;
};

// The key of the state as it stands. A unit draws with its enabled 2D
// texture, else its enabled 1D one, as long as that has a picture.
ProgramKey makeProgramKey(const FixedState& state, const UnitTextures textures[kTextureUnits]);

}  // namespace glcompat
