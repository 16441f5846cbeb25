// SPDX-License-Identifier: GPL-2.0-or-later
// The state-to-program mapping: the same state gives the same key and the
// same sources; every state the generated program depends on changes the
// key (and the sources); values that travel as uniforms change neither.
#include "glcompat/program_key.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "glcompat/shader_source.h"
#include "glcompat/state_variants.h"

namespace glcompat {
namespace {

const UnitTextures kRgbaUnits[kTextureUnits] = {};

ProgramKey keyOf(const FixedState& state) { return makeProgramKey(state, kRgbaUnits); }

std::string sourcesOf(const ProgramKey& key) { return vertexShaderSource(key) + fragmentShaderSource(key); }

TEST(ProgramKeyTest, TheSameStateGivesTheSameKeyAndSources) {
  for (const StateVariant& variant : stateVariants()) {
    FixedState a, b;
    variant.apply(a);
    variant.apply(b);
    EXPECT_TRUE(keyOf(a) == keyOf(b)) << variant.name;
    EXPECT_EQ(keyOf(a).hash(), keyOf(b).hash()) << variant.name;
    EXPECT_EQ(sourcesOf(keyOf(a)), sourcesOf(keyOf(b))) << variant.name;
  }
}

TEST(ProgramKeyTest, EveryStateBitChangesTheKeyAndTheProgram) {
  const std::vector<StateVariant> variants = stateVariants();
  // Against the variant's own starting point, and pairwise against the
  // others: no two variants share a program.
  std::vector<ProgramKey> keys;
  std::vector<std::string> sources;
  for (const StateVariant& variant : variants) {
    FixedState base, changed;
    variant.base(base);
    variant.base(changed);
    variant.apply(changed);
    EXPECT_FALSE(keyOf(base) == keyOf(changed)) << variant.name;
    EXPECT_FALSE(sourcesOf(keyOf(base)) == sourcesOf(keyOf(changed))) << variant.name;
    keys.push_back(keyOf(changed));
    sources.push_back(sourcesOf(keys.back()));
  }
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_FALSE(keys[i] == keys[j]) << variants[i].name << " / " << variants[j].name;
      EXPECT_FALSE(sources[i] == sources[j]) << variants[i].name << " / " << variants[j].name;
    }
}

TEST(ProgramKeyTest, TheTextureBaseFormatChangesTheKey) {
  FixedState state;
  state.units[1].enabled2D = true;
  const TextureBase bases[] = {TextureBase::kRgba,      TextureBase::kRgb,           TextureBase::kAlpha,
                               TextureBase::kLuminance, TextureBase::kLuminanceAlpha, TextureBase::kIntensity};
  std::vector<ProgramKey> keys;
  for (TextureBase base : bases) {
    UnitTextures units[kTextureUnits] = {};
    units[1].texture2D = base;
    keys.push_back(makeProgramKey(state, units));
  }
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_FALSE(keys[i] == keys[j]) << i << " / " << j;
  // The format of a disabled unit's texture does not matter.
  UnitTextures units[kTextureUnits] = {};
  units[2].texture2D = TextureBase::kAlpha;
  units[1].texture1D = TextureBase::kAlpha;
  EXPECT_TRUE(makeProgramKey(state, units) == makeProgramKey(state, kRgbaUnits));
  // An enabled 2D target without a picture draws as a disabled one, or
  // gives way to an enabled 1D texture.
  units[1].texture2D = TextureBase::kNone;
  EXPECT_TRUE(makeProgramKey(state, units) == makeProgramKey(FixedState{}, kRgbaUnits));
  FixedState both = state;
  both.units[1].enabled1D = true;
  FixedState only1D;
  only1D.units[1].enabled1D = true;
  EXPECT_TRUE(makeProgramKey(both, units) == makeProgramKey(only1D, units));
}

// Values that are uniforms, and settings that do not matter in the state
// they are in, leave the key alone: a show needs few programs.
TEST(ProgramKeyTest, UniformValuesAndUnusedSettingsLeaveTheKeyAlone) {
  const std::vector<std::pair<const char*, std::function<void(FixedState&)>>> changes = {
      {"modelview", [](FixedState& s) { s.modelview.top() = translation(1, 2, 3); }},
      {"projection", [](FixedState& s) { s.projection.top() = scaling(2, 2, 2); }},
      {"current colour", [](FixedState& s) { s.color[0] = 0.5f; }},
      {"light colour", [](FixedState& s) { s.lights[0].diffuse[1] = 0.25f; }},
      {"disabled light made a spot", [](FixedState& s) { s.lights[3].spotCutoff = 30.0f; }},
      {"material", [](FixedState& s) { s.material.shininess = 40.0f; }},
      {"fog distances", [](FixedState& s) { s.fog.start = 5.0f, s.fog.end = 50.0f; }},
      {"fog mode while fog is off", [](FixedState& s) { s.fog.mode = GL_LINEAR; }},
      {"alpha reference", [](FixedState& s) { s.alphaReference = 0.5f; }},
      {"alpha function while the test is off", [](FixedState& s) { s.alphaFunction = GL_GREATER; }},
      {"combine settings outside GL_COMBINE", [](FixedState& s) { s.units[0].combine.rgbFunction = GL_ADD; }},
      {"texture generation of a disabled unit", [](FixedState& s) { s.units[2].gen[0].enabled = true; }},
      {"env mode of a disabled unit", [](FixedState& s) { s.units[3].envMode = GL_REPLACE; }},
      {"lighting settings with lighting off", [](FixedState& s) { s.localViewer = true, s.lights[0].enabled = true; }},
      {"normalize with nothing using normals", [](FixedState& s) { s.normalize = true; }},
      {"alpha test that passes everything", [](FixedState& s) { s.alphaTest = true, s.alphaFunction = GL_ALWAYS; }},
  };
  for (const auto& [name, change] : changes) {
    FixedState base, changed;
    base.units[0].enabled2D = changed.units[0].enabled2D = true;
    change(changed);
    EXPECT_TRUE(keyOf(base) == keyOf(changed)) << name;
  }
  // A combine argument its function does not read (the third of a modulate).
  FixedState base, changed;
  for (FixedState* s : {&base, &changed}) s->units[1].enabled2D = true, s->units[1].envMode = 0x8570;
  changed.units[1].combine.rgbSource[2] = GL_TEXTURE0;
  changed.units[1].combine.alphaOperand[2] = GL_ONE_MINUS_SRC_ALPHA;
  EXPECT_TRUE(keyOf(base) == keyOf(changed));
}

}  // namespace
}  // namespace glcompat
