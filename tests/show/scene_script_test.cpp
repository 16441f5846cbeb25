// SPDX-License-Identifier: GPL-2.0-or-later
// Scene scripts read into the current layer: the engine rules, every value
// rule of the scene classes and the frame ranges.
#include "show/scene_script.h"

#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "layer/layer.h"
#include "scene/scene_player.h"
#include "show/script_loading.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

using demo::block;

// Each test writes the scene anew and loads scripts given as strings. The destructor unloads the
// layer before gl and dir are destroyed, which also covers a test that stops at a failed ASSERT.
class SceneScriptTest : public ::testing::Test {
 protected:
  SceneScriptTest() { demo::writeScene("scene.3ds"); }
  ~SceneScriptTest() override { unloadLayer(); }

  const Layer& load(const std::string& script) { return loadScript(script); }

  std::string fatalOf(const std::string& script) { return fatalOfScript(script); }

  static std::string engine(const std::string& extra = "") { return demo::engine("scene.3ds", "0 0 0", 100, extra); }

  ScratchDir dir;
  GlTestContext gl;
};

// The first block must be the engine whatever else the script holds, so an unknown class in front
// of it is fatal, while the same class after it is passed over. The frame loop must be strictly
// above 1: 1.0 fails and 1.01 loads. A bad value is reported on the line of its key, a missing key
// on the line where the block opens.
TEST_F(SceneScriptTest, EngineBlockComesFirstAndOnlyOnce) {
  const std::string flare = block({{"classname", "flare"}});
  struct Case {
    const char* what;
    std::string script;
    std::string message;
  } cases[] = {
      {"a flare first", flare + engine(), "Engine class must be first in scriptfile !\ns.txt, line 1: block \"flare\""},
      {"an unknown class first", block({{"classname", "Sunset"}}) + engine(),
       "Engine class must be first in scriptfile !\ns.txt, line 1: block \"Sunset\""},
      {"no block at all", "// nothing here\n",
       "Engine class must be first in scriptfile !\ns.txt: the script holds no block"},
      {"two engine blocks", engine() + engine(),
       "More than one engine instances in one script !\ns.txt, line 8: block \"engine\""},
      {"a block without a class name", engine() + block({{"name", "x"}}),
       " Parser::Key not found ! -- line 895 \ns.txt, line 8: the block has no key \"classname\""},
      {"no frame loop", "{\n\"classname\" \"<engine>\"\n\"filename\" \"<scene.3ds>\"\n}\n",
       "Bad value !\ns.txt, line 1: the block has no key \"frameloop\" (a number of frames above 1)"},
      {"frame loop 1", demo::engine("scene.3ds", "0 0 0", 1.0f),
       "Bad value !\ns.txt, line 4: key \"frameloop\" must be a number of frames above 1"},
      {"frame loop 1.01", demo::engine("scene.3ds", "0 0 0", 1.01f), ""},
      {"an unknown class after the engine", engine() + block({{"classname", "Sunset"}}), ""},
      {"an empty file", "", " Parser::File read error ! -- line 1082 \ns.txt: empty or unreadable"},
  };
  for (const Case& c : cases) {
    // An empty expected string stands for a script that loads without a fatal error.
    EXPECT_EQ(fatalOf(c.script), c.message) << c.what;
    // Each case must start without the layer that the previous script left behind, whether that
    // script loaded fully or stopped part of the way.
    unloadLayer();
  }
}

TEST_F(SceneScriptTest, MissingScriptCannotBeOpened) {
  // The test calls loadLayer directly, so it sets up the trap and the engine reset itself. The
  // trap must exist before the call, because the fatal error is caught below as a FatalExit
  // exception.
  FatalTrap trap;
  resetEngineSeen();
  try {
    loadLayer("nowhere.txt");
    // Reached when loadLayer returns normally, which would mean that the missing file went
    // unnoticed.
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, " Parser::Cannot open file ! -- line 1074 \nnowhere.txt: cannot be opened");
  }
}

// The clear colour is clamped per component, so "2 -1 0.5" becomes (1, 0, 0.5). The camera, the
// shadow emitter and the emitter planes are not in the script; the values checked are those a
// layer has when no key or ShadowParas block sets them.
TEST_F(SceneScriptTest, EngineDefaultsAndClampedClearColour) {
  const Layer& l = load(demo::engine("scene.3ds", "2 -1 0.5", 250));
  ASSERT_NE(l.scene, nullptr);
  EXPECT_STREQ(l.cameraName, "Camera01");
  EXPECT_STREQ(l.shadowEmitterName, "Spot01");
  // Loading also makes the layer's camera the active one, before any frame is rendered.
  EXPECT_STREQ(activeCameraName(), "Camera01");
  EXPECT_EQ(l.clearBack, 1);
  EXPECT_EQ(l.shadowRender, 0);
  EXPECT_FLOAT_EQ(l.frameLoop, 250.0f);
  EXPECT_FLOAT_EQ(l.clearColor[0], 1.0f);
  EXPECT_FLOAT_EQ(l.clearColor[1], 0.0f);
  EXPECT_FLOAT_EQ(l.clearColor[2], 0.5f);
  EXPECT_FLOAT_EQ(l.EmiterNearPlane, 45.0f);
  EXPECT_FLOAT_EQ(l.EmiterFarPlane, 512.0f);
  EXPECT_FLOAT_EQ(l.EmiterFOV, 16.0f);
  unloadLayer();

  const Layer& named = load(engine("\"cameraname\" \"<Camera02>\"\n\"shadowemiter\" \"<Omni01>\"\n\"shadowrender\" \"<1>\"\n"));
  EXPECT_STREQ(named.cameraName, "Camera02");
  EXPECT_STREQ(named.shadowEmitterName, "Omni01");
  EXPECT_EQ(named.shadowRender, 1);
}

// The keys are checked in the order AlphaBias, near plane, far plane, field of view, and the first
// bad one ends the load. The limits themselves are allowed: a far plane equal to the near plane
// and a field of view of 180 both load.
TEST_F(SceneScriptTest, ShadowParasAreCheckedInOrder) {
  auto paras = [](const char* alpha, const char* nearPlane, const char* farPlane, const char* fov) {
    return block({{"classname", "ShadowParas"},
                  {"DepthSlopeScale", "1.5"},
                  {"DepthSlopeBias", "2.7"},
                  {"AlphaBias", alpha},
                  {"EmiterNearPlane", nearPlane},
                  {"EmiterFarPlane", farPlane},
                  {"EmiterFOV", fov}});
  };
  // Every comparison with NaN is false, so a check of the form "reject if below or above" would
  // let it through. The nan cases hold the checks to the form "accept if inside the range".
  struct Case {
    std::string block;
    std::string message;
  } cases[] = {
      {paras("0.5", "10", "10", "30"), ""},  // far equal to near is fine
      {paras("1.5", "10", "100", "30"), "Bad value !\ns.txt, line 12: key \"AlphaBias\" must be 0 to 1"},
      {paras("-0.1", "10", "100", "30"), "Bad value !\ns.txt, line 12: key \"AlphaBias\" must be 0 to 1"},
      {paras("0.5", "0.5", "100", "30"), "Bad value !\ns.txt, line 13: key \"EmiterNearPlane\" must be 1 or more"},
      {paras("0.5", "10", "9", "30"),
       "Bad value !\ns.txt, line 14: key \"EmiterFarPlane\" must be at least EmiterNearPlane"},
      {paras("0.5", "10", "100", "0.5"), "Bad value !\ns.txt, line 15: key \"EmiterFOV\" must be 1 to 180 degrees"},
      {paras("0.5", "10", "100", "181"), "Bad value !\ns.txt, line 15: key \"EmiterFOV\" must be 1 to 180 degrees"},
      {paras("0.5", "10", "100", "180"), ""},
      // Not a number passes no range.
      {paras("nan", "10", "100", "30"), "Bad value !\ns.txt, line 12: key \"AlphaBias\" must be 0 to 1"},
      {paras("0.5", "nan", "100", "30"), "Bad value !\ns.txt, line 13: key \"EmiterNearPlane\" must be 1 or more"},
      {paras("0.5", "10", "nan", "30"),
       "Bad value !\ns.txt, line 14: key \"EmiterFarPlane\" must be at least EmiterNearPlane"},
      {paras("0.5", "10", "100", "nan"), "Bad value !\ns.txt, line 15: key \"EmiterFOV\" must be 1 to 180 degrees"},
      {block({{"classname", "ShadowParas"}, {"DepthSlopeScale", "1"}}),
       " Parser::Key not found ! -- line 499 \ns.txt, line 8: the block has no key \"DepthSlopeBias\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fatalOf(engine() + c.block), c.message) << c.block;
    unloadLayer();
  }
  // Both blocks are valid, and they differ in the four varied values, so the checks below show
  // which block's values remain.
  const Layer& l = load(engine() + paras("0.25", "10", "20", "30") + paras("0.5", "11", "21", "31"));
  EXPECT_FLOAT_EQ(l.DepthSlopeScale, 1.5f);
  // The fraction is dropped: 2.7 would round to 3, but the layer holds 2.
  EXPECT_EQ(l.DepthSlopeBias, 2);  // truncated
  EXPECT_FLOAT_EQ(l.AlphaBias, 0.5f);  // the later block wins
  EXPECT_FLOAT_EQ(l.EmiterNearPlane, 11.0f);
  EXPECT_FLOAT_EQ(l.EmiterFarPlane, 21.0f);
  EXPECT_FLOAT_EQ(l.EmiterFOV, 31.0f);
}

// Keys are read from index 0 upwards until one is missing, has fewer than three numbers or is all
// zero. With FrameRange_0 and FrameRange_2 alone, the second is never reached. A range "0 0 7" is
// kept, since its third number is not zero, and an end of -1 is stored as written.
TEST_F(SceneScriptTest, FrameRangesEndAtTheFirstGapMalformedOrZeroKey) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> ranges;
    std::vector<std::pair<float, float>> expected;  // in list order (last key first)
  } cases[] = {
      {"none", {}, {}},
      {"three in order", {{"FrameRange_0", "0 10 1"}, {"FrameRange_1", "20 30 1"}, {"FrameRange_2", "40 -1 1"}},
       {{40, -1}, {20, 30}, {0, 10}}},
      {"a gap at index 1", {{"FrameRange_0", "5 10 1"}, {"FrameRange_2", "20 30 1"}}, {{5, 10}}},
      {"two numbers end the list", {{"FrameRange_0", "5 10 1"}, {"FrameRange_1", "20 30"}}, {{5, 10}}},
      {"all zero ends the list", {{"FrameRange_0", "0 0 0"}, {"FrameRange_1", "20 30 1"}}, {}},
      {"zero range kept by its third number", {{"FrameRange_0", "0 0 7"}}, {{0, 0}}},
  };
  for (const Case& c : cases) {
    // HideByName serves as the carrier because it needs just a name besides the ranges, and its
    // flag exposes the list.
    std::vector<std::pair<std::string, std::string>> keys = {{"classname", "HideByName"}, {"name", "Box"}};
    keys.insert(keys.end(), c.ranges.begin(), c.ranges.end());
    const Layer& l = load(engine() + block(keys));
    ASSERT_NE(l.nameFlags, nullptr) << c.what;
    std::vector<std::pair<float, float>> got;
    // New ranges go to the front of the list, so three keys in order come out as 40, 20, 0.
    for (const FrameRange* r = l.nameFlags->ranges; r != nullptr; r = r->next) got.emplace_back(r->begin, r->end);
    EXPECT_EQ(got, c.expected) << c.what;
    unloadLayer();
  }
}

// All four switch classes share one list and are told apart by kind, while camera events have a
// list of their own. Both lists grow at the front, so the last block in the script is the head.
TEST_F(SceneScriptTest, SwitchesAndCameraEventsKeepTheirKindNameAndReverseOrder) {
  const Layer& l = load(engine() + block({{"classname", "DisableLight"}, {"name", "Spot01"}}) +
                        block({{"classname", "NoShadowByName"}, {"name", "Box"}}) +
                        block({{"classname", "HideByName"}, {"name", "Box"}}) +
                        block({{"classname", "NoLightByName"}, {"name", "Box"}}) +
                        block({{"classname", "CameraEvent"}, {"name", "Camera02"}, {"FrameRange_0", "10 20 1"}}) +
                        block({{"classname", "CameraEvent"}, {"name", "Camera01"}}));
  std::vector<int> kinds;
  for (const NameFlag* f = l.nameFlags; f != nullptr; f = f->next) kinds.push_back(f->kind);
  EXPECT_EQ(kinds, (std::vector<int>{kNameFlagNoLight, kNameFlagHide, kNameFlagNoShadow, kNameFlagDisableLight}));
  // The fourth node is the first switch block of the script, DisableLight for Spot01.
  EXPECT_STREQ(l.nameFlags->next->next->next->name, "Spot01");
  ASSERT_NE(l.cameraEvents, nullptr);
  EXPECT_STREQ(l.cameraEvents->name, "Camera01");
  // Without FrameRange keys the list is null, not a range that covers the whole loop. Code that
  // walks the ranges must handle null.
  EXPECT_EQ(l.cameraEvents->ranges, nullptr);
  ASSERT_NE(l.cameraEvents->next, nullptr);
  EXPECT_STREQ(l.cameraEvents->next->name, "Camera02");
  ASSERT_NE(l.cameraEvents->next->ranges, nullptr);
  EXPECT_FLOAT_EQ(l.cameraEvents->next->ranges->end, 20.0f);
  unloadLayer();
  EXPECT_EQ(fatalOf(engine() + block({{"classname", "HideByName"}})),
            " Parser::Key not found ! -- line 895 \ns.txt, line 8: the block has no key \"name\"");
}

// The order of the two steps matters. "-1 -1 -1" is clamped to black first and then becomes white.
// "2 0.5 -3" is clamped to (1, 0.5, 0), which is not black and stays. Testing for black before
// clamping would leave the first case black.
TEST_F(SceneScriptTest, FlareColourIsClampedThenWhiteWhenBlack) {
  struct Case {
    const char* color;  // null: no key
    float expected[3];
  } cases[] = {
      {nullptr, {1, 1, 1}},
      {"-1 -1 -1", {1, 1, 1}},
      {"0 0 0", {1, 1, 1}},
      {"2 0.5 -3", {1, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> keys = {{"classname", "flare"}, {"origin", "1 2 3"}};
    // A null entry leaves the key out altogether, so the default is tested apart from an explicit
    // "0 0 0".
    if (c.color != nullptr) keys.emplace_back("color", c.color);
    const Layer& l = load(engine() + block(keys));
    ASSERT_NE(l.flares, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(l.flares->color[i], c.expected[i]) << (c.color ? c.color : "none");
    // A flare with an origin and no name stands at that place; the named flare below has
    // followLight set instead.
    EXPECT_EQ(l.flares->followLight, 0);
    EXPECT_FLOAT_EQ(l.flares->position[2], 3.0f);
    EXPECT_FLOAT_EQ(l.flares->intensity, 0.0f);
    unloadLayer();
  }
  const Layer& l = load(engine() + block({{"classname", "flare"},
                                          {"name", "Omni01"},
                                          {"falloff", "1"},
                                          {"addmode", "1"},
                                          {"lightcolor", "1"}}));
  EXPECT_EQ(l.flares->followLight, 1);
  EXPECT_STREQ(l.flares->lightName, "Omni01");
  // Adds the three switches to check them together: each is expected to be 1.
  EXPECT_EQ(l.flares->falloff + l.flares->addMode + l.flares->lightColor, 3);
}

// The values are stored in the layer's scene and not in the layer, so they can be read after the
// load without rendering a frame.
TEST_F(SceneScriptTest, FogGoesToTheScene) {
  const Layer& l = load(engine() + block({{"classname", "fog"}, {"near", "10"}, {"far", "90"}, {"color", "0.5 0.25 1"}}));
  EXPECT_EQ(l.scene->fogEnabled, 1);
  EXPECT_FLOAT_EQ(l.scene->fogStart, 10.0f);
  EXPECT_FLOAT_EQ(l.scene->fogEnd, 90.0f);
  EXPECT_FLOAT_EQ(l.scene->fogColor[1], 0.25f);
}

TEST_F(SceneScriptTest, ReadingAndUnloadingLeaveNothingAllocated) {
  // Taken after the fixture has set up the folder and the GL context, so their allocations are
  // part of the baseline and cannot disturb the comparison.
  const int before = memoryWasted();
  load(engine() + block({{"classname", "flare"}, {"FrameRange_0", "1 2 3"}}) +
       block({{"classname", "CameraEvent"}, {"name", "Camera02"}, {"FrameRange_0", "1 2 3"}}));
  // Makes sure that the load shows up in the counter at all; without this the equality below could
  // hold for a counter that never moves.
  EXPECT_GT(memoryWasted(), before);
  unloadLayer();
  EXPECT_EQ(memoryWasted(), before);
  // The current layer can still be asked for after unloading; its scene pointer is cleared, so it
  // does not point to released memory.
  EXPECT_EQ(currentLayer()->scene, nullptr);
}

}  // namespace
