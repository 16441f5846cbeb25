// SPDX-License-Identifier: GPL-2.0-or-later
// One layer's frame on the offscreen context: frame ranges, by-name
// switches, camera events, the background, the fatal cases and the lens
// flares' fading.
#include "layer/layer.h"

#include <GL/gl.h>

#include <string>

#include "core/alloc_tracker.h"
#include "gfx/flare.h"
#include "scene/scene_player.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Builds the list by pushing each pair on the front, so the nodes end up in reverse order: {{0,
// 5}, {30, 40}} starts with 30-40. An empty list gives nullptr, which means always active. The
// caller frees the result with freeRanges unless it is handed to the layer, which releases it in
// unloadLayer.
FrameRange* ranges(std::initializer_list<std::pair<float, float>> list) {
  FrameRange* head = nullptr;
  for (const auto& [begin, end] : list) {
    auto* r = static_cast<FrameRange*>(TRACKED_MALLOC(sizeof(FrameRange)));
    *r = FrameRange{head, begin, end};
    head = r;
  }
  return head;
}

TEST(FrameRanges, ActivityRule) {
  FrameRange* open = ranges({{10, -1}});
  FrameRange* closed = ranges({{10, 20}});
  FrameRange* two = ranges({{0, 5}, {30, 40}});
  struct Case {
    const FrameRange* list;
    float t;
    int expected;
  } cases[] = {
      {nullptr, -5, 1}, {nullptr, 1e6f, 1},                                      // no ranges: always
      {open, 9.99f, 0}, {open, 10, 1},       {open, 1e6f, 1},                    // open-ended
      {closed, 9.99f, 0}, {closed, 10, 1},   {closed, 19.99f, 1}, {closed, 20, 0},  // end excluded
      {two, 4, 1},      {two, 10, 0},        {two, 35, 1},
  };
  // A range counts from its begin up to but not including its end, and an end of -1 means no end.
  // Time 10 falls in the gap between the two ranges of `two`, so a list is active when one of its
  // ranges holds the time.
  for (const Case& c : cases) EXPECT_EQ(rangesActive(c.list, c.t), c.expected) << c.t;
  freeRanges(open);
  freeRanges(closed);
  freeRanges(two);
}

class LayerTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;
  // The context is a member, so it already exists when the body runs; the body then writes the
  // files that begin() loads.
  LayerTest() : gl(kSize, kSize) {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
    // The current layer is state shared between tests, so each test starts from an empty one.
    clearCurrentLayer();
  }
  // The body runs before the members are destroyed, so the layer and the flare set are released
  // while the GL context still exists.
  ~LayerTest() override {
    unloadLayer();
    destroyFlareSet();
  }

  // The last three arguments are the clear colour, pure red, which the pixel checks below rely on.
  void begin(float frameLoop = 100.0f, int shadows = 0, const char* emitter = nullptr, const char* camera = nullptr) {
    beginScene("scene.3ds", emitter, camera, frameLoop, shadows, 1, 1.0f, 0.0f, 0.0f);
  }
  GlObject* box() { return currentLayer()->scene->findObject("Box"); }

  static void pixel(int x, int y, unsigned char rgb[3]) { glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb); }

  // Renders one frame and returns the message of the fatal error, or an empty string when the
  // frame completes. The trap lives just for this call, so a fatal error outside it is not turned
  // into a result here.
  std::string fatalOfRender() {
    FatalTrap trap;
    try {
      renderLayer(1.0f, 0.0f);
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  }

  // Declared before the context, so the folder is created first and removed last.
  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(LayerTest, ClearColourFillsTheBackgroundAndTimeWrapsAtTheFrameLoop) {
  begin(100.0f);
  renderLayer(1.0f, 250.0f);
  unsigned char corner[3];
  // glReadPixels counts rows from the bottom, so this is the top left corner.
  pixel(0, kSize - 1, corner);
  EXPECT_EQ(corner[0], 255);
  EXPECT_EQ(corner[1], 0);
  // 250 wraps at a loop of 100 to frame 50.
  EXPECT_FLOAT_EQ(currentLayer()->scene->currentFrame, 50.0f);
  unsigned char centre[3];
  pixel(kSize / 2, kSize / 2, centre);
  // The three bytes are packed into one number; the red background alone gives 255 + 0 + 0, so
  // another value means something was drawn there.
  EXPECT_NE(centre[0] + 256 * centre[1] + 65536 * centre[2], 255) << "the box covers the centre";
}

TEST_F(LayerTest, HideByNameHoldsOnlyInsideItsRanges) {
  begin(100.0f);
  addNameFlag(kNameFlagHide, "Box", ranges({{10, 20}}));
  addNameFlag(kNameFlagNoLight, "Box", ranges({{30, -1}}));
  addNameFlag(kNameFlagNoShadow, "Nothing", nullptr);  // matches nothing: skipped
  struct Case {
    float time;
    int flags;
  } cases[] = {{5, 0}, {15, OBJ_HIDDEN}, {25, 0}, {115, OBJ_HIDDEN}, {35, OBJ_NOLIGHT}, {99, OBJ_NOLIGHT}, {0, 0}};
  // Time 115 wraps to 15 and hides the box again. The whole flags word is compared, so a switch
  // outside its range must also clear its bit: 25 follows a hidden frame and 0 follows an unlit
  // one.
  for (const Case& c : cases) {
    renderLayer(1.0f, c.time);
    EXPECT_EQ(box()->flags, c.flags) << c.time;
  }
  // The hidden box leaves the centre to the background.
  renderLayer(1.0f, 15.0f);
  unsigned char centre[3];
  pixel(kSize / 2, kSize / 2, centre);
  EXPECT_EQ(centre[0], 255);
}

TEST_F(LayerTest, DisableLightSwitchesTheSceneLight) {
  begin();
  addNameFlag(kNameFlagDisableLight, "Omni01", ranges({{0, 10}}));
  Light* omni = currentLayer()->scene->findLight("Omni01");
  renderLayer(1.0f, 5.0f);
  EXPECT_EQ(omni->disabled, 1);
  // 50 lies outside 0-10, so the light must be switched back on and not left as the previous frame
  // set it.
  renderLayer(1.0f, 50.0f);
  EXPECT_EQ(omni->disabled, 0);
}

TEST_F(LayerTest, CameraEventWrittenLastWinsAndAnUnknownCameraFallsBack) {
  begin();
  addCameraEvent(ranges({{0, 50}}), "Camera02");  // written first
  addCameraEvent(ranges({{20, 30}}), "Camera01");  // written last: checked first
  PLAYER_3DS* scene = currentLayer()->scene;
  renderLayer(1.0f, 10.0f);
  EXPECT_STREQ(activeCameraName(), "Camera02");
  EXPECT_EQ(scene->activeCamera, scene->findCamera("Camera02"));
  // Both ranges hold frame 25, so the order of the events decides.
  renderLayer(1.0f, 25.0f);
  EXPECT_STREQ(activeCameraName(), "Camera01");
  renderLayer(1.0f, 60.0f);
  EXPECT_STREQ(activeCameraName(), "Camera01");

  // Unlike a missing camera given to beginScene, a missing one in an event is not fatal.
  addCameraEvent(ranges({{70, 80}}), "NoSuchCamera");
  renderLayer(1.0f, 75.0f);
  EXPECT_STREQ(activeCameraName(), "Camera01");
  EXPECT_EQ(scene->activeCamera, scene->findCamera("Camera01"));
}

TEST_F(LayerTest, MissingCameraOrShadowEmitterIsFatalOnTheFirstFrame) {
  begin(100.0f, 0, nullptr, "NoSuchCamera");  // loading is fine
  EXPECT_EQ(fatalOfRender(), "Null pointer !");
  unloadLayer();
  // With shadows on, the emitter is looked up by name while rendering, so begin() succeeds here
  // too.
  begin(100.0f, 1, "NoSuchLight");
  EXPECT_EQ(fatalOfRender(), "Null pointer !");
  unloadLayer();
  begin(100.0f, 1);  // "Spot01" exists
  EXPECT_EQ(fatalOfRender(), "");
}

TEST_F(LayerTest, SelectingASavedLayerRecomputesItsShadowPass) {
  begin(100.0f, 1, "NoSuchLight");  // only the shadow path looks for the emitter
  const Layer shadowed = *currentLayer();
  // Detaches the layer without freeing it: the saved copy still points to its scene, so the second
  // begin() builds a separate one.
  clearCurrentLayer();
  begin(100.0f, 0, "NoSuchLight");
  const Layer plain = *currentLayer();
  // Both layers name the same missing emitter and differ in the shadow setting, so the fatal error
  // shows whose setting the frame used.
  selectLayer(shadowed);
  EXPECT_EQ(fatalOfRender(), "Null pointer !");
  selectLayer(plain);
  EXPECT_EQ(fatalOfRender(), "");
  selectLayer(shadowed);
  EXPECT_EQ(fatalOfRender(), "Null pointer !");
  // Frees the shadowed layer, then selects the plain one so that the destructor releases it as
  // well.
  unloadLayer();
  selectLayer(plain);
}

TEST_F(LayerTest, FlareFadesInWhileVisibleAndOutAtItsLastPositionWhenHidden) {
  createFlareSet("flare/CANDLE.JPG");
  begin();
  const float inFront[3] = {1, -5, 0}, white[3] = {1, 1, 1};
  // No light name leaves the flare at the given point, and no ranges keep it active on every
  // frame.
  addFlare(nullptr, inFront, white, 0, 0, 0, nullptr);
  FlareEffect* f = currentLayer()->flares;
  for (int frame = 1; frame <= 12; ++frame) {
    renderLayer(1.0f, static_cast<float>(frame));
    // Intensity grows by 0.1 per unit of the first renderLayer argument and stops at 1, reached on
    // frame 10.
    EXPECT_NEAR(f->intensity, frame >= 10 ? 1.0f : frame * 0.1f, 1e-4f) << frame;
  }
  const float seenX = f->screenX, seenY = f->screenY;
  EXPECT_GT(seenX, kSize / 2);  // right of the centre, as the point is

  f->position[1] = 5.0f;  // behind the box now
  renderLayer(1.0f, 13.0f);
  EXPECT_NEAR(f->intensity, 0.9f, 1e-4f);
  EXPECT_EQ(f->screenX, seenX);
  EXPECT_EQ(f->screenY, seenY);
  // Sixteen more steps of 0.1 from 0.9 would pass below zero, so the exact 0 checks the lower
  // limit.
  for (int frame = 14; frame < 30; ++frame) renderLayer(1.0f, static_cast<float>(frame));
  EXPECT_EQ(f->intensity, 0.0f);

  f->position[1] = -5.0f;  // visible again
  // A step of 2 adds 0.2 in one frame, so the fade follows elapsed time and not the number of
  // frames.
  renderLayer(2.0f, 30.0f);
  EXPECT_NEAR(f->intensity, 0.2f, 1e-4f);
}

TEST_F(LayerTest, InactiveFlareKeepsItsIntensityAndFollowsItsLight) {
  createFlareSet("flare/CANDLE.JPG");
  begin();
  const float origin[3] = {0, 0, 0}, white[3] = {1, 1, 1};
  addFlare("Omni01", origin, white, 1, 1, 1, ranges({{0, 10}}));
  FlareEffect* f = currentLayer()->flares;
  Light* omni = currentLayer()->scene->findLight("Omni01");
  // Differs from the white passed to addFlare, so the colour check can pass only if the flare
  // takes the light's value.
  omni->ambient[0] = 0.25f;
  renderLayer(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(f->position[2], omni->position.z);
  EXPECT_FLOAT_EQ(f->color[0], omni->ambient[0]);
  const float kept = f->intensity;
  // Frame 50 is outside 0-10. The long step of 5 would change the intensity visibly if an inactive
  // flare still faded.
  renderLayer(5.0f, 50.0f);
  EXPECT_EQ(f->active, 0);
  EXPECT_EQ(f->intensity, kept);
}

TEST_F(LayerTest, UnloadingReleasesEverythingTheLayerOwns) {
  createFlareSet("flare/CANDLE.JPG");
  // Taken after the flare set is created, because the set is not part of the layer and outlives
  // unloadLayer.
  const int before = memoryWasted();
  begin();
  addNameFlag(kNameFlagHide, "Box", ranges({{1, 2}}));
  addCameraEvent(ranges({{1, 2}, {3, 4}}), "Camera02");
  const float p[3] = {0, 0, 0};
  addFlare("Omni01", p, p, 0, 0, 0, ranges({{1, 2}}));
  // One frame is drawn so that whatever rendering allocates for the layer is counted too.
  renderLayer(1.0f, 1.0f);
  unloadLayer();
  EXPECT_EQ(memoryWasted(), before);
  EXPECT_EQ(currentLayer()->scene, nullptr);
  EXPECT_EQ(currentLayer()->flares, nullptr);
}

}  // namespace
