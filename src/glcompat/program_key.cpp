// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/program_key.h"

#include <cstring>

namespace glcompat {
namespace {

// Reduces FixedState to the ProgramKey that selects a shader program. makeProgramKey codes
// lighting, fog and the per-fragment switches itself and calls unitKey for each texture unit,
// which maps GL enums to small codes through the helpers below. Settings that cannot affect the
// result are left at the key's initial values, so states that differ only in those share one
// program. Equality and hash both work on the key's raw bytes, which makes that rule essential.
constexpr GLenum kCombine = 0x8570, kAddSigned = 0x8574, kInterpolate = 0x8575, kSubtract = 0x84E7;
constexpr GLenum kDot3Rgb = 0x86AE, kDot3Rgba = 0x86AF;
constexpr GLenum kConstant = 0x8576, kPrimaryColor = 0x8577, kPrevious = 0x8578;

TexGenKind texGenKind(const TexGenState& gen) {
  // The mode of a disabled coordinate is ignored, so changing it makes no new key.
  if (!gen.enabled) return TexGenKind::kOff;
  switch (gen.mode) {
    case GL_OBJECT_LINEAR: return TexGenKind::kObjectLinear;
    case GL_SPHERE_MAP: return TexGenKind::kSphereMap;
    default: return TexGenKind::kEyeLinear;
  }
}

EnvKind envKind(GLenum mode) {
  switch (mode) {
    case GL_REPLACE: return EnvKind::kReplace;
    case GL_DECAL: return EnvKind::kDecal;
    case GL_BLEND: return EnvKind::kBlend;
    case GL_ADD: return EnvKind::kAdd;
    case kCombine: return EnvKind::kCombine;
    // An unlisted mode is treated as GL_MODULATE, which is also the initial mode.
    default: return EnvKind::kModulate;
  }
}

CombineFunction combineFunction(GLenum function) {
  switch (function) {
    case GL_REPLACE: return CombineFunction::kReplace;
    case GL_ADD: return CombineFunction::kAdd;
    case kAddSigned: return CombineFunction::kAddSigned;
    case kInterpolate: return CombineFunction::kInterpolate;
    case kSubtract: return CombineFunction::kSubtract;
    case kDot3Rgb: return CombineFunction::kDot3Rgb;
    case kDot3Rgba: return CombineFunction::kDot3Rgba;
    default: return CombineFunction::kModulate;
  }
}

CombineSource combineSource(GLenum source) {
  // Crossbar sources naming a particular unit: GL_TEXTURE0 + 2 becomes kTexture0 + 2, which needs
  // those enumerators to be consecutive. A unit number of kTextureUnits or more falls through to
  // kTexture.
  if (source >= GL_TEXTURE0 && source < GL_TEXTURE0 + kTextureUnits)
    return static_cast<CombineSource>(static_cast<int>(CombineSource::kTexture0) + static_cast<int>(source - GL_TEXTURE0));
  switch (source) {
    case kConstant: return CombineSource::kConstant;
    case kPrimaryColor: return CombineSource::kPrimaryColor;
    case kPrevious: return CombineSource::kPrevious;
    default: return CombineSource::kTexture;
  }
}

CombineOperand combineOperand(GLenum operand) {
  switch (operand) {
    case GL_ONE_MINUS_SRC_COLOR: return CombineOperand::kOneMinusSrcColor;
    case GL_SRC_ALPHA: return CombineOperand::kSrcAlpha;
    case GL_ONE_MINUS_SRC_ALPHA: return CombineOperand::kOneMinusSrcAlpha;
    default: return CombineOperand::kSrcColor;
  }
}

// Codes start at 1 because makeProgramKey uses 0 for color material switched off.
uint8_t colorMaterialCode(GLenum mode) {
  switch (mode) {
    case GL_EMISSION: return 1;
    case GL_AMBIENT: return 2;
    case GL_DIFFUSE: return 3;
    case GL_SPECULAR: return 4;
    default: return 5;  // GL_AMBIENT_AND_DIFFUSE
  }
}

LightKind lightKind(const LightState& light) {
  if (!light.enabled) return LightKind::kOff;
  // w = 0 marks a direction, not a place. It is tested before the cutoff, so such a light is never
  // classed as a spot.
  if (light.position[3] == 0.0f) return LightKind::kDirectional;
  // A cutoff of exactly 180 means no cone, so the spot terms are left out.
  return light.spotCutoff != 180.0f ? LightKind::kSpot : LightKind::kPositional;
}

FogKind fogKind(const FogState& fog) {
  if (!fog.enabled) return FogKind::kOff;
  if (fog.mode == GL_LINEAR) return FogKind::kLinear;
  return fog.mode == GL_EXP2 ? FogKind::kExp2 : FogKind::kExp;
}

// How many combiner arguments count towards the key: one for replace, three for interpolate, two
// for the others.
int argumentsRead(CombineFunction function) {
  if (function == CombineFunction::kReplace) return 1;
  return function == CombineFunction::kInterpolate ? 3 : 2;
}

UnitKey unitKey(const TextureUnitState& unit, const UnitTextures& textures) {
  UnitKey key;
  // A 2D texture outranks a 1D one on the same unit, as in GL; one without
  // a picture is passed over, as Mesa does.
  if (unit.enabled2D && textures.texture2D != TextureBase::kNone) {
    key.target = 1;
    key.base = textures.texture2D;
  } else if (unit.enabled1D && textures.texture1D != TextureBase::kNone) {
    key.target = 2;
    key.base = textures.texture1D;
  } else {
    // Without a usable texture the unit keeps its initial key, so leftover environment or texgen
    // settings do not make extra programs.
    return key;
  }
  key.env = envKind(unit.envMode);
  for (int c = 0; c < 4; ++c) key.texGen[c] = texGenKind(unit.gen[c]);
  // The combiner settings apply only in combine mode; in other modes they must not reach the key.
  if (key.env != EnvKind::kCombine) return key;
  const CombineState& combine = unit.combine;
  key.rgbFunction = combineFunction(combine.rgbFunction);
  key.alphaFunction = combineFunction(combine.alphaFunction);
  // Arguments the function does not read stay zero.
  const int rgbArguments = argumentsRead(key.rgbFunction), alphaArguments = argumentsRead(key.alphaFunction);
  // With GL_REPLACE only index 0 is copied, so two states that differ in rgbSource[1] alone give
  // the same key.
  for (int i = 0; i < rgbArguments; ++i) {
    key.rgbSource[i] = combineSource(combine.rgbSource[i]);
    key.rgbOperand[i] = combineOperand(combine.rgbOperand[i]);
  }
  for (int i = 0; i < alphaArguments; ++i) {
    key.alphaSource[i] = combineSource(combine.alphaSource[i]);
    key.alphaOperand[i] = combineOperand(combine.alphaOperand[i]);
  }
  return key;
}

}  // namespace

// Compares padding as well as fields, so every byte of a key must have a set value or equal states
// could look different.
bool ProgramKey::operator==(const ProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

uint32_t ProgramKey::hash() const {
  // FNV-1a over the key's bytes.
  uint32_t h = 2166136261u;
  // Reads the same bytes as operator==, so equal keys have equal hashes, which the search in
  // ProgramCache::find relies on.
  const auto* bytes = reinterpret_cast<const unsigned char*>(this);
  for (size_t i = 0; i < sizeof *this; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

ProgramKey makeProgramKey(const FixedState& state, const UnitTextures textures[kTextureUnits]) {
  ProgramKey key;
  key.lighting = state.lighting ? 1 : 0;
  // With lighting off, the light kinds and color material are skipped, so changing them makes no
  // new program.
  if (state.lighting) {
    for (int i = 0; i < kLights; ++i) key.lights[i] = lightKind(state.lights[i]);
    key.localViewer = state.localViewer ? 1 : 0;
    key.separateSpecular = state.separateSpecular ? 1 : 0;
    key.colorMaterial = state.colorMaterial ? colorMaterialCode(state.colorMaterialMode) : 0;
  }
  // Normals matter to lighting and to sphere maps.
  bool normalsUsed = state.lighting;
  for (int u = 0; u < kTextureUnits; ++u) {
    // Must precede the normalize flag. It looks at the kinds in the key, not in the state, so a
    // sphere map on a unit without a texture does not ask for normals.
    key.units[u] = unitKey(state.units[u], textures[u]);
    for (TexGenKind kind : key.units[u].texGen) normalsUsed = normalsUsed || kind == TexGenKind::kSphereMap;
  }
  // Either switch sets the one flag, and only when something reads the normal.
  key.normalize = normalsUsed && (state.normalize || state.rescaleNormal) ? 1 : 0;
  key.fog = fogKind(state.fog);
  // GL_ALWAYS rejects nothing, so it shares code 0 with a disabled test. The others follow GL's
  // consecutive enums: GL_NEVER gives 1, GL_LESS 2 and GL_GEQUAL 7. The reference value is not in
  // the key; it is a uniform.
  if (state.alphaTest && state.alphaFunction != GL_ALWAYS)
    key.alphaTest = static_cast<uint8_t>(1 + (state.alphaFunction - GL_NEVER));
  // Counts only without lighting; with it, separateSpecular is the flag that tells keys apart.
  key.colorSum = !state.lighting && state.colorSum ? 1 : 0;
  key.flat = state.shadeModel == GL_FLAT ? 1 : 0;
  return key;
}

}  // namespace glcompat
