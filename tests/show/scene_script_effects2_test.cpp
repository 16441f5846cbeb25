// SPDX-License-Identifier: GPL-2.0-or-later
// The particle, Tackle and AnimChar classes of scene scripts: their keys,
// defaults and limits, the layer records and scene objects they create, the
// shared random stream, the frame's emitter sampling and resets, and a
// rendered layer with all three.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "effects/character_model.h"
#include "effects/particles.h"
#include "effects/random_stream.h"
#include "effects/tentacles.h"
#include "layer/layer.h"
#include "scene/scene_player.h"
#include "show/scene_script.h"
#include "show/script_loading.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

using demo::block;
using Keys = std::vector<std::pair<std::string, std::string>>;

// Appends the four bytes in the machine's own byte order, as putFloat does. The model loader must
// read the same order back.
void putU32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }
void putFloat(std::string* out, float v) { out->append(reinterpret_cast<const char*>(&v), 4); }

// A one-frame character model: a triangle in the x-z plane facing -y, with
// the given half size, plus a second frame twice as large.
std::string triangleModel(float half) {
  std::string out;
  putU32(&out, 7485768);
  // The number of frames. It must match the number of sizes in the loop below; the AnimChar test
  // reads it back as frameCount 2.
  putU32(&out, 2);
  for (float s : {half, 2 * half}) {
    // Three corners and one triangle. With 9 position floats, 6 zero floats and 3 indices, each
    // frame takes 8 + 36 + 24 + 12 = 80 bytes.
    putU32(&out, 3);
    putU32(&out, 1);
    for (float v : {-s, 0.0f, -s, s, 0.0f, -s, 0.0f, 0.0f, s}) putFloat(&out, v);
    for (int i = 0; i < 6; ++i) putFloat(&out, 0.0f);
    for (uint32_t i : {0u, 1u, 2u}) putU32(&out, i);
  }
  return out;
}

// Gives each test its own scene, model file and freshly reset random stream. The static helpers
// build script text block by block, and load() or fatalOf() reads it. The helpers return plain
// strings, so a script is made by adding them together with engine() first.
class EffectClassTest : public ::testing::Test {
 protected:
  // The members dir and gl are constructed before this body runs, so the files are written once
  // the scratch folder exists. The stream is reset here so that what a test draws does not depend
  // on the tests run before it.
  EffectClassTest() {
    demo::writeScene("scene.3ds");
    writeWholeFile("man.mdl", triangleModel(0.5f));
    resetRandomStream();
  }
  // Runs before gl and dir are destroyed, so the layer is released while the GL context still
  // exists. It also covers a test that leaves early through a failed ASSERT; after a test that has
  // already unloaded, it is simply a second call.
  ~EffectClassTest() override { unloadLayer(); }

  const Layer& load(const std::string& script) { return loadScript(script); }
  std::string fatalOf(const std::string& script) { return fatalOfScript(script); }
  static std::string engine() { return demo::engine("scene.3ds", "0 0 0", 100); }
  // The extra keys go after the fixed ones, so they can add keys but should not repeat classname,
  // filename or number.
  static std::string particle(Keys extra) {
    Keys keys = {{"classname", "particle"}, {"filename", "fx.tex"}, {"number", "10"}};
    keys.insert(keys.end(), extra.begin(), extra.end());
    return block(keys);
  }
  static std::string tackle(Keys extra) {
    Keys keys = {{"classname", "Tackle"}, {"filename", "fx.tex"}, {"segments", "8"}, {"tackles", "3"}};
    keys.insert(keys.end(), extra.begin(), extra.end());
    return block(keys);
  }
  // Relies on man.mdl, which the fixture's constructor has written.
  static std::string animChar(Keys extra) {
    Keys keys = {{"classname", "AnimChar"}, {"filename", "fx.tex"}, {"modelname", "man.mdl"}};
    keys.insert(keys.end(), extra.begin(), extra.end());
    return block(keys);
  }

  ScratchDir dir;
  GlTestContext gl{64, 64};
};

// Covers three layers of behaviour: a block with no optional keys, a table of single values that
// are clamped, rounded or replaced, and a block with nearly every key set.
TEST_F(EffectClassTest, ParticleKeysTakeTheirDefaultsAndLimits) {
  const Layer& plain = load(engine() + particle({}));
  ASSERT_NE(plain.particles, nullptr);
  const ParticleEffect& e = *plain.particles;
  const ParticleParams& p = e.system->params;
  EXPECT_EQ(e.system->count, 10);
  EXPECT_EQ(e.hasEmitter, 0);
  EXPECT_EQ(e.itemVelocity, 0);
  EXPECT_EQ(e.ranges, nullptr);
  const float white[3] = {1, 1, 1};
  const float down[3] = {0, 0, -1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.color[i], white[i]);
    EXPECT_EQ(p.gravity[i], down[i]);
    EXPECT_EQ(p.origin[i] + p.velocity[i] + p.noise[i] + p.bplane0[i] + p.bplane1[i] + p.bplane2[i], 0.0f);
  }
  // Without the keys both values would be zero; they are raised to the floor of 0.001 instead, the
  // same floor that the table below meets with "0.0005" and "-1".
  EXPECT_FLOAT_EQ(p.lifetime, 0.001f);
  EXPECT_FLOAT_EQ(p.size, 0.001f);
  EXPECT_EQ(p.speed, 0.0f);
  EXPECT_EQ(p.force, 0.0f);
  EXPECT_EQ(p.systemType, 0);
  ASSERT_NE(e.sceneObject, nullptr);
  // Scene objects are named with a running number, so the first particle block of a layer can be
  // found under index 0.
  EXPECT_EQ(plain.scene->findObject("$__Parts0"), e.sceneObject);
  EXPECT_EQ(plain.particleCount, 1);
  unloadLayer();

  // Colours are clamped to 0..1 per component, and a given colour that clamps to black stays
  // black. SystemType is rounded and falls back to 0 outside its range: 2.6 gives 3, but 3.5
  // rounds past 3 and gives 0. Gravity is normalised: (0, 3, 4) has length 5 and becomes (0, 0.6,
  // 0.8). Lifetime and size have a lower limit, while 40 and 2 pass unchanged.
  struct Case {
    Keys keys;
    float color[3];
    int systemType;
    float gravity[3];
    float lifetime, size;
  } cases[] = {
      {{{"color", "-1 0 0"}}, {0, 0, 0}, 0, {0, 0, -1}, 0.001f, 0.001f},
      {{{"color", "2 0.5 -3"}}, {1, 0.5f, 0}, 0, {0, 0, -1}, 0.001f, 0.001f},
      {{{"SystemType", "2.6"}}, {1, 1, 1}, 3, {0, 0, -1}, 0.001f, 0.001f},
      {{{"SystemType", "3.5"}}, {1, 1, 1}, 0, {0, 0, -1}, 0.001f, 0.001f},
      {{{"SystemType", "1.4"}}, {1, 1, 1}, 1, {0, 0, -1}, 0.001f, 0.001f},
      {{{"SystemType", "-2"}}, {1, 1, 1}, 0, {0, 0, -1}, 0.001f, 0.001f},
      {{{"gravity", "0 3 4"}}, {1, 1, 1}, 0, {0, 0.6f, 0.8f}, 0.001f, 0.001f},
      {{{"lifetime", "0.0005"}, {"size", "2"}}, {1, 1, 1}, 0, {0, 0, -1}, 0.001f, 2.0f},
      {{{"lifetime", "40"}, {"size", "-1"}}, {1, 1, 1}, 0, {0, 0, -1}, 40.0f, 0.001f},
  };
  for (const Case& c : cases) {
    const Layer& l = load(engine() + particle(c.keys));
    const ParticleParams& q = l.particles->system->params;
    // The label uses the first key, so each case needs at least one.
    const std::string what = c.keys[0].first + " " + c.keys[0].second;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(q.color[i], c.color[i]) << what;
      EXPECT_FLOAT_EQ(q.gravity[i], c.gravity[i]) << what;
    }
    EXPECT_EQ(q.systemType, c.systemType) << what;
    EXPECT_FLOAT_EQ(q.lifetime, c.lifetime) << what;
    EXPECT_FLOAT_EQ(q.size, c.size) << what;
    unloadLayer();
  }

  const Layer& full = load(engine() + particle({{"origin", "1 2 3"},
                                                {"velocity", "0 0 2"},
                                                {"noise", "0.5 0.5 0"},
                                                {"speed", "0.25"},
                                                {"emitername", "Omni01"},
                                                {"itemvelocity", "1"},
                                                {"force", "3"},
                                                {"bplane1", "1 0 0"},
                                                {"FrameRange_0", "5 10 1"}}));
  const ParticleEffect& f = *full.particles;
  EXPECT_EQ(f.system->params.origin[2], 3.0f);
  EXPECT_EQ(f.system->params.velocity[2], 2.0f);
  EXPECT_EQ(f.system->params.noise[0], 0.5f);
  EXPECT_EQ(f.system->params.speed, 0.25f);
  EXPECT_EQ(f.system->params.force, 3.0f);
  EXPECT_EQ(f.system->params.bplane1[0], 1.0f);
  // Set because the block has an emitername; the plain block above leaves it at 0.
  EXPECT_EQ(f.hasEmitter, 1);
  EXPECT_STREQ(f.emitterName, "Omni01");
  EXPECT_EQ(f.itemVelocity, 1);
  ASSERT_NE(f.ranges, nullptr);
  EXPECT_EQ(f.ranges->end, 10.0f);
}

TEST_F(EffectClassTest, ParticleCountAndFileAreRequiredAndCheckedAfterTheKeys) {
  struct Case {
    std::string block;
    std::string message;
  } cases[] = {
      {block({{"classname", "particle"}, {"filename", "fx.tex"}}),
       " Parser::Key not found ! -- line 499 \ns.txt, line 8: the block has no key \"number\""},
      {block({{"classname", "particle"}, {"number", "4"}}),
       " Parser::Key not found ! -- line 895 \ns.txt, line 8: the block has no key \"filename\""},
      {block({{"classname", "particle"}, {"filename", "fx.tex"}, {"number", "0.9"}}),
       "Bad value !\ns.txt, line 11: key \"number\" must be 1 or more (rounded)"},
      {block({{"classname", "particle"}, {"filename", "fx.tex"}, {"number", "-3"}}),
       "Bad value !\ns.txt, line 11: key \"number\" must be 1 or more (rounded)"},
      {block({{"classname", "particle"}, {"filename", "fx.tex"}, {"number", "1.9"}}), ""},
  };
  for (const Case& c : cases) {
    // An empty message means that the script loaded without a fatal error.
    EXPECT_EQ(fatalOf(engine() + c.block), c.message) << c.block;
    unloadLayer();
  }
}

// A missing or zero tcSteps gives 10, and 0.4 rounds to 0 and so also gives 10, but -3 gives 1. A
// segments value of 1025 falls back to 3 and a tackles value of 0 or 1025 to 1, while 1024 is
// still accepted for both. A tcRingSize of 0.001 is replaced by 1, but 0.002 is kept.
TEST_F(EffectClassTest, TackleKeysTakeTheirDefaultsAndLimits) {
  struct Case {
    Keys keys;
    int segments, tackles, steps;
    float scale, ring;
  } cases[] = {
      {{}, 8, 3, 10, 1.0f, 1.0f},
      {{{"tcSteps", "-3"}}, 8, 3, 1, 1.0f, 1.0f},
      {{{"tcSteps", "0.4"}}, 8, 3, 10, 1.0f, 1.0f},
      {{{"tcSteps", "2.5"}}, 8, 3, 3, 1.0f, 1.0f},
      {{{"segments", "1025"}, {"tackles", "0"}}, 3, 1, 10, 1.0f, 1.0f},
      {{{"segments", "1024"}, {"tackles", "1025"}}, 1024, 1, 10, 1.0f, 1.0f},
      {{{"segments", "2.9"}, {"tackles", "1024"}}, 3, 1024, 10, 1.0f, 1.0f},
      {{{"tcScale", "2.5"}, {"tcRingSize", "0.001"}}, 8, 3, 10, 2.5f, 1.0f},
      {{{"tcRingSize", "0.002"}}, 8, 3, 10, 1.0f, 0.002f},
  };
  for (const Case& c : cases) {
    // The class reads "segments" and "tackles" itself: later keys replace
    // the fixture's only when the fixture's are left out.
    Keys keys = {{"classname", "Tackle"}, {"filename", "fx.tex"}};
    bool ownCounts = false;
    // Looks for "segments" alone, so a case that sets its own counts must give both keys.
    // Otherwise "tackles" would be missing and the load would end in a fatal error.
    for (const auto& kv : c.keys) ownCounts |= kv.first == "segments";
    if (!ownCounts) keys.insert(keys.end(), {{"segments", "8"}, {"tackles", "3"}});
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const Layer& l = load(engine() + block(keys));
    ASSERT_NE(l.tackles, nullptr);
    const TackleSet& s = *l.tackles->tackles;
    const std::string what = c.keys.empty() ? "defaults" : c.keys[0].first + " " + c.keys[0].second;
    EXPECT_EQ(s.segments, c.segments) << what;
    EXPECT_EQ(s.tackleCount, c.tackles) << what;
    EXPECT_EQ(s.tcSteps, c.steps) << what;
    EXPECT_FLOAT_EQ(s.tcScale, c.scale) << what;
    EXPECT_FLOAT_EQ(s.tcRingSize, c.ring) << what;
    unloadLayer();
  }

  const Layer& l = load(engine() + tackle({{"origin", "1 2 3"},
                                           {"scale", "2 0 0"},
                                           {"angle", "0.5"},
                                           {"tcWildness", "0.3"},
                                           {"tcAngleWid", "2"},
                                           {"emitername", "Box"}}));
  const TackleEffect& e = *l.tackles;
  EXPECT_FLOAT_EQ(e.tackles->tcWildness, 0.3f);
  EXPECT_FLOAT_EQ(e.tackles->tcAngleWid, 2.0f);
  EXPECT_EQ(e.placement.origin.z, 3.0f);
  EXPECT_EQ(e.placement.axis.x, 1.0f);  // no axis: the x axis
  EXPECT_EQ(e.placement.scale.x, 2.0f);
  EXPECT_EQ(e.placement.scale.y, 1.0f);  // zero components become 1
  EXPECT_EQ(e.placement.angle, 0.5f);
  EXPECT_EQ(e.placement.hasEmitter, 1);
  EXPECT_STREQ(e.placement.emitterName, "Box");
  EXPECT_EQ(l.scene->findObject("$__TTack0"), e.sceneObject);
  // Element 11 is the z part of the translation; the AnimChar test reads the y part from element
  // 7.
  EXPECT_FLOAT_EQ(e.sceneObject->worldMatrix.m[11], 3.0f);  // placed at its origin
  unloadLayer();
  EXPECT_EQ(fatalOf(engine() + block({{"classname", "Tackle"}, {"filename", "fx.tex"}, {"segments", "8"}})),
            " Parser::Key not found ! -- line 499 \ns.txt, line 8: the block has no key \"tackles\"");
}

// Proves the order of the draws by rebuilding one set from a reset stream and comparing it with
// both loaded sets.
TEST_F(EffectClassTest, TwoTackleBlocksDrawFromTheSameStreamInScriptOrder) {
  const Layer& l = load(engine() + tackle({}) + tackle({}));
  ASSERT_NE(l.tackles, nullptr);
  ASSERT_NE(l.tackles->next, nullptr);
  const TackleSet& second = *l.tackles->tackles;  // head: the later block
  const TackleSet& first = *l.tackles->next->tackles;
  // Numbers follow script order while the list is reversed, so the object with index 0 belongs to
  // the last node.
  EXPECT_EQ(l.scene->findObject("$__TTack0"), l.tackles->next->sceneObject);
  EXPECT_EQ(l.scene->findObject("$__TTack1"), l.tackles->sceneObject);
  resetRandomStream();
  // The arguments must equal what the tackle() block yields, 8 segments, 3 tackles, 10 steps and
  // the default sizes; otherwise the points would differ even with the same random numbers.
  TackleSet* alone = createTackleSet(8, 3, 1.0f, 0.0f, 10, 0.0f, 1.0f);
  int sameAsFirst = 0, sameAsSecond = 0;
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 24; ++i) {
      sameAsFirst += alone->tentacles[t].points[i] == first.tentacles[t].points[i];
      sameAsSecond += alone->tentacles[t].points[i] == second.tentacles[t].points[i];
    }
  EXPECT_EQ(sameAsFirst, 72);
  // A stream restarted for each block would give the second set the same 72 values. Single
  // coordinates may still agree, so the test asks for fewer than 72 matches and not for none.
  EXPECT_LT(sameAsSecond, 72);
  // This set was created by the test and belongs to no layer, so unloadLayer would not release it.
  releaseTackleSet(alone);
}

// Checks the defaults and the placement, then how time selects a model frame, then the messages
// for a model file that is absent and for a block that names none.
TEST_F(EffectClassTest, AnimCharLoadsItsModelFirstAndTakesItsBox) {
  const Layer& l = load(engine() + animChar({{"begframe", "4"}, {"origin", "0 -3 0"}}));
  ASSERT_NE(l.animChars, nullptr);
  const AnimCharEffect& e = *l.animChars;
  EXPECT_EQ(e.begFrame, 4.0f);
  EXPECT_EQ(e.frameLoop, 1.0f);   // 0 becomes 1
  EXPECT_EQ(e.frameScale, 1.0f);  // 0 becomes 1
  EXPECT_EQ(e.model->frameCount, 2);
  EXPECT_EQ(l.scene->findObject("$__Anichar0"), e.sceneObject);
  EXPECT_EQ(l.animCharCount, 1);
  EXPECT_FLOAT_EQ(e.sceneObject->worldMatrix.m[7], -3.0f);
  unloadLayer();

  // With these keys time 1.9 gives 0.95 + 1 = 1.95, so frame 1. Time 6.5 gives 3.25 mod 2 = 1.25,
  // plus 1 is 2.25, so frame 2, which wraps to 0.
  const Layer& timed = load(engine() + animChar({{"frameloop", "2"}, {"framescale", "0.5"}, {"begframe", "1"}}));
  struct Step {
    float time;
    int frame;
  } steps[] = {{0, 1}, {1.9f, 1}, {2, 0}, {4, 1}, {6.5f, 0}};  // (t x 0.5 mod 2) + 1, mod 2 frames
  for (const Step& s : steps) {
    renderLayer(1.0f, s.time);
    EXPECT_EQ(timed.animChars->model->currentFrame, s.frame) << s.time;
  }
  unloadLayer();

  // The fatal message names the model file and also the script, line and block that asked for it,
  // followed by the system's own error text.
  EXPECT_EQ(fatalOf(engine() + block({{"classname", "AnimChar"}, {"filename", "fx.tex"}, {"modelname", "gone.mdl"}})),
            "Cannot open !\ngone.mdl, named in s.txt, line 8 (block \"AnimChar\"): No such file or directory");
  unloadLayer();
  EXPECT_EQ(fatalOf(engine() + block({{"classname", "AnimChar"}, {"filename", "fx.tex"}})),
            " Parser::Key not found ! -- line 895 \ns.txt, line 8: the block has no key \"modelname\"");
}

// Walks one system through time: before its range, inside it, less than a frame later, past the
// end of the loop and after the range. The steps build on each other, since every check of
// lastSampleTime or velocity depends on the render before it.
TEST_F(EffectClassTest, InactiveParticleSystemsResetAndTheEmitterIsSampledOncePerFrameUnit) {
  const Layer& l =
      load(engine() + particle({{"FrameRange_0", "2 50 1"}, {"emitername", "Omni01"}, {"itemvelocity", "1"}}));
  ParticleEffect& e = *l.particles;
  ParticleSystem& s = *e.system;
  renderLayer(1.0f, 1.0f);  // before the range
  EXPECT_EQ(e.active, 0);
  EXPECT_EQ(s.respawnAll, 1);
  // An inactive system has every particle's life cleared, so nothing from an earlier run is left
  // when the range begins again.
  for (int k = 0; k < s.count; ++k) EXPECT_EQ(s.particles[k].life, 0.0f);
  EXPECT_EQ(s.params.origin[1], 0.0f);  // not sampled while inactive

  renderLayer(1.0f, 5.0f);  // 5 - 0 > 1: sampled, moving from (0, 0, 0)
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(s.respawnAll, 0);
  EXPECT_EQ(s.time, 5.0f);
  EXPECT_EQ(e.lastSampleTime, 5.0f);
  EXPECT_EQ(s.params.origin[1], -10.0f);  // Omni01 at (0, -10, 10)
  EXPECT_EQ(s.params.origin[2], 10.0f);
  // The velocity is the direction of the emitter's movement with length 1. The move from (0, 0, 0)
  // to (0, -10, 10) has length 10√2, so each moving component becomes √0.5, with the sign of its
  // axis.
  EXPECT_FLOAT_EQ(s.params.velocity[1], -std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(s.params.velocity[2], std::sqrt(0.5f));
  // Emitted at the new origin in that update.
  EXPECT_EQ(s.particles[0].position[1], -10.0f);

  // A marker value: a new sample would overwrite it with -10, so finding 7 after the next render
  // proves that none was taken.
  s.params.origin[1] = 7.0f;
  renderLayer(1.0f, 5.9f);  // less than one frame later: no new sample
  EXPECT_EQ(s.params.origin[1], 7.0f);
  EXPECT_EQ(e.lastSampleTime, 5.0f);

  // The time goes backwards here, so the difference from the last sample is 2.5 - 5 = -2.5 and
  // would never exceed 1. A sample must still be taken, or the emitter would stay stale until the
  // time had passed 6.
  renderLayer(1.0f, 102.5f);  // wraps to 2.5: sampling restarts at once
  EXPECT_EQ(e.lastSampleTime, 2.5f);
  EXPECT_EQ(s.params.origin[1], -10.0f);
  for (float v : s.params.velocity) EXPECT_EQ(v, 0.0f);  // the light did not move

  renderLayer(1.0f, 60.0f);  // after the range: reset again
  EXPECT_EQ(e.active, 0);
  EXPECT_EQ(s.respawnAll, 1);
}

TEST_F(EffectClassTest, TacklesFreezeWhileInactive) {
  const Layer& l = load(engine() + tackle({{"FrameRange_0", "0 10 1"}, {"tcSteps", "4"}}));
  TackleSet& s = *l.tackles->tackles;
  renderLayer(1.0f, 1.0f);
  // A copy is needed because the points are updated in place; a pointer would compare the array
  // with itself. The 24 floats are 8 segments of 3 coordinates.
  std::vector<float> before(s.tentacles[0].points, s.tentacles[0].points + 24);
  const float timer = s.tentacles[0].timer;
  // Both times lie outside 0 to 10. An update in either render would show in the timer or in the
  // points.
  renderLayer(1.0f, 20.0f);
  renderLayer(1.0f, 30.0f);
  EXPECT_EQ(l.tackles->active, 0);
  EXPECT_EQ(s.tentacles[0].timer, timer);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(s.tentacles[0].points[i], before[i]);
}

// Pixels of a 64 x 64 RGB picture that differ between two renders.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int i = (y * 64 + x) * 3;
      // A pixel counts once, however many of its three channels differ.
      count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return count;
}

std::vector<uint8_t> renderAt(float time) {
  renderLayer(1.0f, time);
  std::vector<uint8_t> rgb(64 * 64 * 3);
  // Packs the rows without padding, which the index (y * 64 + x) * 3 in differingPixels relies on.
  // Row 0 is the bottom of the picture, so y from 32 to 64 is the upper half.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

TEST_F(EffectClassTest, ALayerWithAllThreeDrawsEachWhereItStandsWhileActive) {
  demo::writeFile("fx.tex", block({{"MatName", "Fx"},
                                   {"Ambient", "1 1 1"},
                                   {"Diffuse", "1 1 1"},
                                   {"Alpha", "1"},
                                   {"SourceAlpha", "GL_SRC_ALPHA"},
                                   {"DestAlpha", "GL_ONE_MINUS_SRC_ALPHA"},
                                   {"AlphaCalc", "TEX_SOLID"}}));
  // Taken before the load, so the comparison at the end covers everything that the layer, its
  // three effects and the renders allocate.
  const int before = memoryWasted();
  // Camera01 at (0, -10, 0) looks along +y; at y = -5 the view spans about
  // +-2 in x and z. Particles top left, tentacles top right, the character
  // bottom centre, all active in frames 10 .. 20 only.
  load(engine() +
       particle({{"origin", "-1.2 -5 1.2"}, {"lifetime", "1000"}, {"size", "0.3"}, {"FrameRange_0", "10 20 1"}}) +
       tackle({{"origin", "1.2 -5 1.2"}, {"tcScale", "0.6"}, {"tcRingSize", "0.3"}, {"FrameRange_0", "10 20 1"}}) +
       animChar({{"origin", "0 -5 -1.2"}, {"FrameRange_0", "10 20 1"}}));
  // This picture is dropped, as is the one at time 10. The second render of each pair is the one
  // compared, so the effects have already had one active frame when the picture at 11 is taken.
  renderAt(5.0f);
  const std::vector<uint8_t> off = renderAt(6.0f);
  renderAt(10.0f);
  const std::vector<uint8_t> on = renderAt(11.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Each region is 32 x 32 pixels, and more than 10 of its 1024 must change. With a view of about
  // ±2, an origin of (-1.2, 1.2) in x and z lands near column 13 and row 51, well inside the top
  // left quarter.
  EXPECT_GT(differingPixels(off, on, 0, 32, 32, 64), 10) << "particles, top left";
  EXPECT_GT(differingPixels(off, on, 32, 32, 64, 64), 10) << "tentacles, top right";
  EXPECT_GT(differingPixels(off, on, 16, 0, 48, 32), 10) << "character, bottom centre";
  const std::vector<uint8_t> offAgain = renderAt(30.0f);
  // Past the range the picture must match the one from before it exactly, so no effect may leave
  // anything drawn or any GL state changed in a way that shows.
  EXPECT_EQ(differingPixels(off, offAgain, 0, 0, 64, 64), 0);
  unloadLayer();
  EXPECT_EQ(memoryWasted(), before);
}

}  // namespace
