// SPDX-License-Identifier: GPL-2.0-or-later
#include "glcompat/state_variants.h"

namespace glcompat {
namespace {

// Builds the variant list in two stages: a written-out table for lighting, fog, alpha test and
// texturing, then loops that generate the combiner's functions, sources and operands. Callers that
// look for the effect of a change run base on a default FixedState and then apply on top of it. A
// new entry has to change the program its base gives and must not end in the same program as
// another entry, since the key test compares all pairs. The closures capture by value, so the list
// stays valid after the return.
constexpr GLenum kCombine = 0x8570, kConstant = 0x8576, kPrimaryColor = 0x8577, kPrevious = 0x8578;

// The base for changes that already matter in the default state.
void nothing(FixedState&) {}
void lit(FixedState& s) { s.lighting = true; }
// Viewer, specular, normal and material settings need a light that is on, or they could not affect
// the result.
void litWithLight(FixedState& s) {
  s.lighting = true;
  s.lights[0].enabled = true;
}
void textured(FixedState& s) { s.units[0].enabled2D = true; }
void combining(FixedState& s) {
  s.units[0].enabled2D = true;
  s.units[0].envMode = kCombine;
}
// Every argument read: where a source or operand counts.
void interpolating(FixedState& s) {
  // Interpolation weighs arguments 0 and 1 by argument 2, so a change to any of the three counts.
  // The default modulate reads only the first two, and changes to the third would leave the
  // program as it was.
  combining(s);
  s.units[0].combine.rgbFunction = s.units[0].combine.alphaFunction = 0x8575;
}

}  // namespace

std::vector<StateVariant> stateVariants() {
  std::vector<StateVariant> v = {
      {"lighting", nothing, lit},
      {"a directional light", lit, [](FixedState& s) { s.lights[0].enabled = true; }},
      {"a positional light", lit, [](FixedState& s) { s.lights[5].enabled = true, s.lights[5].position[3] = 1.0f; }},
      {"a spot light", lit,
       [](FixedState& s) {
         // A cone needs a positional light, so w becomes 1 together with the cutoff.
         s.lights[7].enabled = true, s.lights[7].position[3] = 1.0f, s.lights[7].spotCutoff = 20.0f;
       }},
      {"the local viewer", litWithLight, [](FixedState& s) { s.localViewer = true; }},
      {"separate specular", litWithLight, [](FixedState& s) { s.separateSpecular = true; }},
      {"normalized normals", litWithLight, [](FixedState& s) { s.normalize = true; }},
      {"colour material", litWithLight, [](FixedState& s) { s.colorMaterial = true; }},
      {"colour material: emission", litWithLight,
       [](FixedState& s) { s.colorMaterial = true, s.colorMaterialMode = GL_EMISSION; }},
      {"colour material: diffuse", litWithLight,
       [](FixedState& s) { s.colorMaterial = true, s.colorMaterialMode = GL_DIFFUSE; }},
      {"colour material: specular", litWithLight,
       [](FixedState& s) { s.colorMaterial = true, s.colorMaterialMode = GL_SPECULAR; }},
      {"linear fog", nothing, [](FixedState& s) { s.fog.enabled = true, s.fog.mode = GL_LINEAR; }},
      {"exp fog", nothing, [](FixedState& s) { s.fog.enabled = true, s.fog.mode = GL_EXP; }},
      {"exp2 fog", nothing, [](FixedState& s) { s.fog.enabled = true, s.fog.mode = GL_EXP2; }},
      {"alpha test greater", nothing, [](FixedState& s) { s.alphaTest = true, s.alphaFunction = GL_GREATER; }},
      {"alpha test never", nothing, [](FixedState& s) { s.alphaTest = true, s.alphaFunction = GL_NEVER; }},
      {"colour sum", nothing, [](FixedState& s) { s.colorSum = true; }},
      {"flat shading", nothing, [](FixedState& s) { s.shadeModel = GL_FLAT; }},
      {"a 2D texture", nothing, textured},
      {"a 1D texture", nothing, [](FixedState& s) { s.units[1].enabled1D = true; }},
      {"a texture on the last unit", nothing, [](FixedState& s) { s.units[kTextureUnits - 1].enabled2D = true; }},
      {"replace", textured, [](FixedState& s) { s.units[0].envMode = GL_REPLACE; }},
      {"decal", textured, [](FixedState& s) { s.units[0].envMode = GL_DECAL; }},
      {"blend", textured, [](FixedState& s) { s.units[0].envMode = GL_BLEND; }},
      {"add", textured, [](FixedState& s) { s.units[0].envMode = GL_ADD; }},
      {"combine", textured, [](FixedState& s) { s.units[0].envMode = kCombine; }},
      {"sphere map on s and t", textured,
       [](FixedState& s) {
         // Sphere mapping exists only for s and t, so the loop stops before r and q.
         for (int c = 0; c < 2; ++c) s.units[0].gen[c].enabled = true, s.units[0].gen[c].mode = GL_SPHERE_MAP;
       }},
      {"eye-linear q", textured, [](FixedState& s) { s.units[0].gen[3].enabled = true; }},
      {"object-linear r", textured,
       [](FixedState& s) { s.units[0].gen[2].enabled = true, s.units[0].gen[2].mode = GL_OBJECT_LINEAR; }},
      {"sphere map and normalize", textured,
       [](FixedState& s) {
         // Lighting is off here; normalizing matters because the sphere map reads the normal.
         s.units[0].gen[0].enabled = true, s.units[0].gen[0].mode = GL_SPHERE_MAP, s.normalize = true;
       }},
  };
  // Modulate is absent because combining() already starts from it, and an entry for it would
  // change nothing.
  const struct {
    const char* name;
    GLenum function;
  } functions[] = {{"replace", GL_REPLACE},          {"add", GL_ADD},           {"add signed", 0x8574},
                   {"interpolate", 0x8575},          {"subtract", 0x84E7},      {"dot3 rgb", 0x86AE},
                   {"dot3 rgba", 0x86AF}};
  for (const auto& f : functions) {
    // A copy for the closures, which outlive the loop variable.
    const GLenum function = f.function;
    v.push_back({std::string("combine rgb ") + f.name, combining,
                 [function](FixedState& s) { s.units[0].combine.rgbFunction = function; }});
    // The dot products are RGB functions only and not valid for alpha, so seven functions give
    // twelve entries.
    if (function != 0x86AE && function != 0x86AF)
      v.push_back({std::string("combine alpha ") + f.name, combining,
                   [function](FixedState& s) { s.units[0].combine.alphaFunction = function; }});
  }
  const struct {
    const char* name;
    GLenum source;
  } sources[] = {{"constant", kConstant}, {"primary colour", kPrimaryColor}, {"previous", kPrevious},
                 {"texture 2", GL_TEXTURE0 + 2}};
  // The GL's initial sources for arguments 0, 1 and 2, the same for RGB and alpha.
  const GLenum defaultSources[3] = {GL_TEXTURE, kPrevious, kConstant};
  for (const auto& src : sources)
    for (int arg = 0; arg < 3; ++arg) {
      const GLenum source = src.source;
      // Setting a default again would leave the key equal to the base's. This skips "previous" for
      // argument 1 and "constant" for argument 2, so ten of the twelve pairs remain, with two
      // entries each.
      if (source == defaultSources[arg]) continue;
      v.push_back({std::string("combine rgb source ") + std::to_string(arg) + " " + src.name, interpolating,
                   [source, arg](FixedState& s) { s.units[0].combine.rgbSource[arg] = source; }});
      v.push_back({std::string("combine alpha source ") + std::to_string(arg) + " " + src.name, interpolating,
                   [source, arg](FixedState& s) { s.units[0].combine.alphaSource[arg] = source; }});
    }
  // The "one minus" operands differ from every default, so no entry needs skipping. Alpha
  // arguments accept only alpha operands and get one entry where RGB gets two: nine in all.
  for (int arg = 0; arg < 3; ++arg) {
    v.push_back({"combine rgb operand " + std::to_string(arg) + " one minus colour", interpolating,
                 [arg](FixedState& s) { s.units[0].combine.rgbOperand[arg] = GL_ONE_MINUS_SRC_COLOR; }});
    v.push_back({"combine rgb operand " + std::to_string(arg) + " one minus alpha", interpolating,
                 [arg](FixedState& s) { s.units[0].combine.rgbOperand[arg] = GL_ONE_MINUS_SRC_ALPHA; }});
    v.push_back({"combine alpha operand " + std::to_string(arg) + " one minus alpha", interpolating,
                 [arg](FixedState& s) { s.units[0].combine.alphaOperand[arg] = GL_ONE_MINUS_SRC_ALPHA; }});
  }
  return v;
}

}  // namespace glcompat
