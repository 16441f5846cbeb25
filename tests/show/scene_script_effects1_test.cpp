// SPDX-License-Identifier: GPL-2.0-or-later
// The SkyBox, TorusKnot and metaballs classes of scene scripts: their keys,
// defaults and limits as the layer receives them, and a layer with all
// three drawn on the offscreen context.
#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "effects/metaballs.h"
#include "effects/music_levels.h"
#include "effects/skybox.h"
#include "effects/torus_knot.h"
#include "gfx/material.h"
#include "layer/layer.h"
#include "scene/scene_player.h"
#include "show/scene_script.h"
#include "show/script_loading.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

using demo::block;
using Keys = std::vector<std::pair<std::string, std::string>>;

// A row of 64 RGB pixels takes 192 bytes, a multiple of 8, so glReadPixels adds no padding
// whatever the pack alignment, and count() can index the buffer directly.
constexpr int kSize = 64;

// Each effect gets a colour of its own, red for knots, blue for metaballs and green for the sky,
// so that the drawing tests below can tell from a pixel what was drawn there.
class EffectClassesTest : public ::testing::Test {
 protected:
  EffectClassesTest() : gl(kSize, kSize) {
    demo::writeScene("scene.3ds");
    demo::writeSolidTexinfo("red.tex", "red.bmp", 0xFF0000);
    demo::writeSolidTexinfo("blue.tex", "blue.bmp", 0x0000FF);
    // The faces are named by number, sky0.bmp to sky5.bmp, to match the keys Stex0 to Stex5 that
    // skyKeys() writes. The clouds are black, and the sky is still expected to come out green with
    // them.
    for (int i = 0; i < 6; ++i) writeSolidBmp24("sky" + std::to_string(i) + ".bmp", 8, 8, 0x00FF00);
    writeSolidBmp24("clouds.bmp", 8, 8, 0x000000);
    resetEffectLevels();
  }
  // Unloads while the GL context member still exists. Tests that have already unloaded their layer
  // get here too, so unloadLayer() has to accept being called with nothing loaded.
  ~EffectClassesTest() override { unloadLayer(); }

  // The blocks after an engine block for the scene.
  const Layer& load(const std::string& blocks) { return loadScript(engine() + blocks); }

  // Loads the same script as load() would, but for blocks expected to end in a fatal error, and
  // returns its message.
  std::string fatalOf(const std::string& blocks) { return fatalOfScript(engine() + blocks); }
  static std::string engine() { return demo::engine("scene.3ds", "0 0 0", 100); }

  static Keys skyKeys(bool clouds) {
    Keys keys = {{"classname", "SkyBox"}};
    // The clouds key goes before the faces, which shifts their positions: only without clouds does
    // Stex0 sit at index 1 and Stex3 at index 4.
    if (clouds) keys.emplace_back("clouds", "clouds.bmp");
    for (int i = 0; i < 6; ++i) keys.emplace_back("Stex" + std::to_string(i), "sky" + std::to_string(i) + ".bmp");
    return keys;
  }

  // A knot block; `extra` adds keys or replaces the ones given here.
  static Keys knotKeys(const Keys& extra = {}) {
    // These are the class's required keys and nothing more, so a test sees the defaults for
    // whatever it does not pass.
    Keys keys = {{"classname", "TorusKnot"}, {"filename", "red.tex"}, {"segments", "40"}, {"sides", "8"},
                 {"radius1", "10"},          {"radius2", "2"}};
    for (const auto& [key, value] : extra) {
      bool replaced = false;
      // A key already present is overwritten in place rather than added again, so the block never
      // holds it twice: passing segments 1024 replaces the 40 above.
      for (auto& kv : keys)
        if (kv.first == key) kv.second = value, replaced = true;
      if (!replaced) keys.emplace_back(key, value);
    }
    return keys;
  }

  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(EffectClassesTest, SkyBoxTakesSixFacesAndOptionalClouds) {
  const Layer& plain = load(block(skyKeys(false)));
  ASSERT_NE(plain.skybox, nullptr);
  EXPECT_EQ(plain.skybox->clouds, nullptr);
  EXPECT_STREQ(plain.skybox->faces[4]->BaseName, "sky4.bmp");
  unloadLayer();
  // The layer object outlives its contents: after unloading, currentLayer() can still be read and
  // its sky box pointer is null.
  EXPECT_EQ(currentLayer()->skybox, nullptr);
  const Layer& cloudy = load(block(skyKeys(true)));
  ASSERT_NE(cloudy.skybox, nullptr);
  ASSERT_NE(cloudy.skybox->clouds, nullptr);
  EXPECT_STREQ(cloudy.skybox->clouds->BaseName, "clouds.bmp");
  unloadLayer();
  Keys missing = skyKeys(false);
  // Index 0 is the class name and 1 to 6 are the faces. Unlike the clouds, a face left out is
  // fatal.
  missing.erase(missing.begin() + 4);  // no "Stex3"
  EXPECT_NE(fatalOf(block(missing)).find("Parser::Key not found !"), std::string::npos);
}

TEST_F(EffectClassesTest, ASecondSkyBoxIsLoggedAndIgnored) {
  // Only the second box has clouds, so the null clouds pointer below tells which of the two was
  // kept.
  Keys second = skyKeys(true);
  const Layer& l = load(block(skyKeys(false)) + block(second));
  ASSERT_NE(l.skybox, nullptr);
  EXPECT_EQ(l.skybox->clouds, nullptr);  // the first one stays
  EXPECT_EQ(countOccurrences(readWholeFile("program.log"), "\n Skybox already exist !"), 1);
}

// A value below 1 counts as none given and yields the default of 4. That is decided before
// rounding: 0.9 gives 4, although rounded first it would be 1. Above that, 3.4 gives 3, 7.6 gives
// 8, and 20 is held at 8.
TEST_F(EffectClassesTest, NumberOfBallsIsLimitedThenRounded) {
  struct Case {
    const char* value;  // null: no key
    int balls;
  } cases[] = {{nullptr, 4}, {"0", 4}, {"0.9", 4}, {"1", 1}, {"3.5", 4}, {"3.4", 3}, {"7.6", 8}, {"8", 8}, {"20", 8}};
  for (const Case& c : cases) {
    Keys keys = {{"classname", "metaballs"}, {"filename", "blue.tex"}};
    if (c.value != nullptr) keys.emplace_back("NumOfBalls", c.value);
    const Layer& l = load(block(keys));
    ASSERT_NE(l.metaballs, nullptr);
    EXPECT_EQ(l.metaballs->field->ballCount, c.balls) << (c.value ? c.value : "none");
    unloadLayer();
  }
}

// The first block sets every placement key and the second none, so the one load shows both the
// values read and the defaults.
TEST_F(EffectClassesTest, MetaballsArePlacedNamedAndRanged) {
  const Layer& l = load(block({{"classname", "metaballs"},
                               {"filename", "blue.tex"},
                               {"origin", "1 2 3"},
                               {"axis", "0 0 2"},
                               {"scale", "2 0 0"},
                               {"angle", "0.5"},
                               {"emitername", "Omni01"},
                               {"FrameRange_0", "10 20 1"}}) +
                        block({{"classname", "metaballs"}, {"filename", "blue.tex"}}));
  ASSERT_NE(l.metaballs, nullptr);
  ASSERT_NE(l.metaballs->next, nullptr);
  const MetaballEffect& first = *l.metaballs->next;  // lists run in reverse block order
  EXPECT_FLOAT_EQ(first.placement.origin.y, 2.0f);
  // The axis 0 0 2 is brought to unit length.
  EXPECT_FLOAT_EQ(first.placement.axis.z, 1.0f);
  EXPECT_FLOAT_EQ(first.placement.scale.x, 2.0f);
  // A scale component of 0 is replaced by 1, while the 2 given for x is kept.
  EXPECT_FLOAT_EQ(first.placement.scale.y, 1.0f);
  EXPECT_FLOAT_EQ(first.placement.angle, 0.5f);
  EXPECT_EQ(first.placement.hasEmitter, 1);
  EXPECT_STREQ(first.placement.emitterName, "Omni01");
  ASSERT_NE(first.ranges, nullptr);
  EXPECT_FLOAT_EQ(first.ranges->end, 20.0f);
  EXPECT_EQ(l.metaballs->ranges, nullptr);
  EXPECT_EQ(l.metaballs->placement.hasEmitter, 0);
  EXPECT_EQ(l.metaballCount, 2);
  // The scene objects are numbered in block order, although the list is reversed: number 0 belongs
  // to the first block, which is the second in the list, and number 1 to the head.
  EXPECT_EQ(l.scene->findObject("$__Metas0"), first.sceneObject);
  EXPECT_EQ(l.scene->findObject("$__Metas1"), l.metaballs->sceneObject);
}

// The fraction is cut off first, so 120.9 gives 120 and 2.9 counts as 2. A result outside 3 to
// 1024 is then replaced by 3, not by the nearer limit: 1025 gives 3, not 1024.
TEST_F(EffectClassesTest, KnotStepsAreTruncatedAndOutOfRangeGivesThree) {
  struct Case {
    const char* segments;
    const char* sides;
    int expectedSegments, expectedSides;
  } cases[] = {{"1025", "16", 3, 16}, {"1024", "16", 1024, 16}, {"2", "2.9", 3, 3},
               {"120.9", "1024", 120, 1024}, {"-5", "1025", 3, 3}};
  for (const Case& c : cases) {
    const Layer& l = load(block({{"classname", "TorusKnot"},
                                 {"filename", "red.tex"},
                                 {"segments", c.segments},
                                 {"sides", c.sides},
                                 {"radius1", "10"},
                                 {"radius2", "2"}}));
    ASSERT_NE(l.knots, nullptr);
    EXPECT_EQ(l.knots->knot->segments, c.expectedSegments) << c.segments;
    EXPECT_EQ(l.knots->knot->sides, c.expectedSides) << c.sides;
    unloadLayer();
  }
}

TEST_F(EffectClassesTest, KnotShapeAndAnimationValues) {
  const Layer& l = load(block(knotKeys({{"curvebase", "2.7"},
                                        {"curveP", "2"},
                                        {"curveQ", "3"},
                                        {"curveE", "1.5"},
                                        {"lumps", "5.9"},
                                        {"radius1scl", "1"},
                                        {"radius2scl", "2"},
                                        {"twist", "3"},
                                        {"twistfct", "4"},
                                        {"twistscl", "5"},
                                        {"lumpfct", "6"},
                                        {"lumpscl", "7"},
                                        {"rotdelta", "8"},
                                        {"FrameRange_0", "5 -1 1"}})));
  ASSERT_NE(l.knots, nullptr);
  const TorusKnotEffect& e = *l.knots;
  // The fraction of curvebase does not matter: 2.7 still selects the torus knot curve, just as 5.9
  // lumps become 5 below.
  EXPECT_EQ(e.knot->curveType, kKnotCurveTorusKnot);
  EXPECT_FLOAT_EQ(e.knot->p, 2.0f);
  EXPECT_FLOAT_EQ(e.knot->q, 3.0f);
  EXPECT_FLOAT_EQ(e.knot->e, 1.5f);
  EXPECT_EQ(e.knot->lumps, 5);
  // In the order of `got`: the radii 10 and 2 come from knotKeys(), the other eight values from
  // the keys passed above.
  const float expected[10] = {10, 1, 2, 2, 3, 4, 5, 6, 7, 8};
  const float got[10] = {e.radius1, e.radius1scl, e.radius2, e.radius2scl, e.twist,
                         e.twistfct, e.twistscl, e.lumpfct, e.lumpscl, e.rotdelta};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
  ASSERT_NE(e.ranges, nullptr);
  EXPECT_FLOAT_EQ(e.ranges->begin, 5.0f);
  EXPECT_EQ(l.scene->findObject("$__TKnot0"), e.sceneObject);
  EXPECT_EQ(e.knot->vertices, nullptr);  // built on the first frame
  unloadLayer();

  // No curvebase: a circle; tiny radii and negative lumps are raised.
  const Layer& plain = load(block({{"classname", "TorusKnot"},
                                   {"filename", "red.tex"},
                                   {"segments", "40"},
                                   {"sides", "8"},
                                   {"radius1", "0"},
                                   {"radius2", "-4"},
                                   {"lumps", "-3"}}));
  EXPECT_EQ(plain.knots->knot->curveType, kKnotCurveCircle);
  EXPECT_EQ(plain.knots->knot->lumps, 0);
  // Both the 0 and the -4 are raised to the smallest radius, 0.001.
  EXPECT_FLOAT_EQ(plain.knots->radius1, 0.001f);
  EXPECT_FLOAT_EQ(plain.knots->radius2, 0.001f);
  EXPECT_FLOAT_EQ(plain.knots->knot->e, 0.0f);  // curveE is not defaulted
}

// Each required key is left out in turn, with the other keys kept, so the fatal error can only
// come from the missing one.
TEST_F(EffectClassesTest, KnotRequiredKeys) {
  for (const char* key : {"filename", "segments", "sides", "radius1", "radius2"}) {
    Keys keys = knotKeys();
    for (auto it = keys.begin(); it != keys.end(); ++it)
      if (it->first == key) {
        // Erasing invalidates the iterator, so the loop has to end here.
        keys.erase(it);
        break;
      }
    EXPECT_NE(fatalOf(block(keys)).find("Parser::Key not found !"), std::string::npos) << key;
    // The fatal error interrupts loading partway; whatever the layer holds by then is dropped
    // before the next key's turn.
    unloadLayer();
  }
  EXPECT_NE(fatalOf(block({{"classname", "metaballs"}})).find("Parser::Key not found !"), std::string::npos);
}

// The knot's 1024 segments pass the reader but not the knot's own limit.
TEST_F(EffectClassesTest, KnotBeyondItsOwnLimitsFailsOnTheFirstFrame) {
  load(block(knotKeys({{"segments", "1024"}})));
  // Loading has already succeeded at this point, so an exception caught below comes from drawing
  // the frame.
  FatalTrap trap;
  try {
    renderLayer(1.0f, 0.0f);
    // Reached only if the frame is drawn without a fatal error.
    FAIL();
  } catch (const FatalExit& e) {
    // Although the failure comes while drawing, the message still names the script file, the line
    // and the block the knot was read from.
    EXPECT_EQ(e.message, "Bad value !\ns.txt, line 8: block \"TorusKnot\"");
  }
}

TEST_F(EffectClassesTest, UnloadingGivesEveryBlockBack) {
  // Taken after the constructor has run, so what the fixture itself allocated does not enter the
  // comparison.
  const int before = memoryWasted();
  load(block(skyKeys(true)) + block(knotKeys({{"FrameRange_0", "1 2 3"}})) +
       block({{"classname", "metaballs"}, {"filename", "blue.tex"}, {"FrameRange_0", "1 2 3"}}));
  // A frame is drawn first because the knot's vertices are built only then, and they have to be
  // given back as well. Time 1.5 lies inside the range from 1 to 2, so both effects are active.
  renderLayer(1.0f, 1.5f);
  unloadLayer();
  EXPECT_EQ(memoryWasted(), before);
}

// ---------------------------------------------------------------- drawn
class EffectLayerRenderTest : public EffectClassesTest {
 protected:
  struct Counts {
    int red = 0, blue = 0, green = 0;
  };
  // Pixel kinds inside a window rectangle [x0, x1) x [y0, y1).
  static Counts count(int x0, int y0, int x1, int y1) {
    std::vector<unsigned char> rgb(3 * kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Counts c;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = &rgb[3 * (y * kSize + x)];
        // The three conditions exclude one another: each wants its own channel high and the other
        // two below 60. A pixel that fits none of them, such as a grey one, is not counted.
        if (p[0] > 100 && p[1] < 60 && p[2] < 60) ++c.red;
        if (p[2] > 100 && p[0] < 60 && p[1] < 60) ++c.blue;
        if (p[1] > 200 && p[0] < 60 && p[2] < 60) ++c.green;
      }
    return c;
  }
};

// Camera01 looks from (0, -10, 0) at the box at the origin (about the
// middle half of the picture). The knot (a ring facing the camera) sits at
// the lower right, the blob at the upper left, both in front of the box.
TEST_F(EffectLayerRenderTest, SkyBehindTheSceneWithKnotAndBlobs) {
  // The knot reaches 0.8 + 0.25 = 1.05 from its centre, which lies 1.2 off the middle in x and z,
  // so it stays 0.15 clear of the picture's centre lines. The angle is in radians, a quarter turn
  // about the x axis that makes the ring face the camera. curveE is given because it has no
  // default.
  load(block(skyKeys(true)) +
       block({{"classname", "TorusKnot"},
              {"filename", "red.tex"},
              {"segments", "60"},
              {"sides", "8"},
              {"radius1", "0.8"},
              {"radius2", "0.25"},
              {"curveE", "1"},
              {"origin", "1.2 -4 -1.2"},
              {"axis", "1 0 0"},
              {"angle", "1.5707963"}}) +
       block({{"classname", "metaballs"},
              {"filename", "blue.tex"},
              {"NumOfBalls", "1"},
              {"origin", "-1.2 -4 1.2"},
              {"scale", "0.4 0.4 0.4"}}));
  renderLayer(1.0f, 0.0f);
  const Counts corners = count(0, 0, 4, 4);
  // The rectangle is 4 by 4 pixels, so 16 means that every one of them shows the sky.
  EXPECT_EQ(corners.green, 16) << "the sky fills the background";
  const Counts all = count(0, 0, kSize, kSize);
  const Counts centre = count(28, 28, 36, 36);
  EXPECT_EQ(centre.green, 0) << "the scene covers the sky";
  // The lower half is y from 0 to 32, because rows count from the bottom.
  const Counts lowerRight = count(kSize / 2, 0, kSize, kSize / 2);
  const Counts upperLeft = count(0, kSize / 2, kSize / 2, kSize);
  EXPECT_GT(lowerRight.red, 20);
  // The count over the whole picture equals the count in the quarter, so no red pixel lies outside
  // it.
  EXPECT_EQ(all.red, lowerRight.red) << "the knot stays in its corner";
  EXPECT_GT(upperLeft.blue, 20);
  EXPECT_EQ(all.blue, upperLeft.blue) << "the blob stays in its corner";
  ASSERT_NE(currentLayer()->knots, nullptr);
  EXPECT_EQ(currentLayer()->knots->active, 1);
  EXPECT_GT(currentLayer()->knots->knot->vertexCount, 0);
  EXPECT_GT(currentLayer()->metaballs->field->triangleCount, 0);
}

TEST_F(EffectLayerRenderTest, InactiveEffectsAreNotDrawn) {
  // Both effects sit between the camera and the box, in the middle of the view, so they would be
  // seen if they were drawn. Their range runs from frame 10 to 20.
  load(block(knotKeys({{"curveE", "1"}, {"origin", "0 -4 0"}, {"FrameRange_0", "10 20 1"}})) +
       block({{"classname", "metaballs"}, {"filename", "blue.tex"}, {"origin", "0 -4 0"}, {"FrameRange_0", "10 20 1"}}));
  renderLayer(1.0f, 5.0f);
  const Counts before = count(0, 0, kSize, kSize);
  EXPECT_EQ(before.red + before.blue, 0);
  EXPECT_EQ(currentLayer()->knots->active, 0);
  // At frame 5 the knot is not merely hidden: its vertices have not been built either.
  EXPECT_EQ(currentLayer()->knots->knot->vertices, nullptr);
  // Frame 15 is inside the range, and the same layer now shows both effects without being loaded
  // again.
  renderLayer(1.0f, 15.0f);
  const Counts during = count(0, 0, kSize, kSize);
  EXPECT_GT(during.red, 0);
  EXPECT_GT(during.blue, 0);
}

}  // namespace
