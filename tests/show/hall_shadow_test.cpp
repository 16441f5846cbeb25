// SPDX-License-Identifier: GPL-2.0-or-later
// The sample show's hall, its script read as the show reads it and drawn
// frame after frame: with the shadow pass drawing its receivers only where
// they can be darkened and the opaque meshes drawn backwards where that
// saves work, every frame is the one drawing them whole and in order gives.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "demogen/demogen.h"
#include "effects/skybox.h"
#include "gfx/flare.h"
#include "layer/layer.h"
#include "scene/scene_player.h"
#include "show/scene_script.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

std::vector<unsigned char> framePixels() {
  std::vector<unsigned char> pixels(4 * kWidth * kHeight);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(HallShadowTest, ShortcutsLeaveTheHallsFramesUnchanged) {
  ProcessStateGuard state;
  ScratchDir dir;
  demogen::writePictures(dir.path());
  demogen::writeShow(dir.path());
  GlTestContext gl{kWidth, kHeight};
  createFlareSet("flare/CANDLE.JPG");
  resetEngineSeen();
  loadLayer("scripts/hall.txt");
  PLAYER_3DS* scene = currentLayer()->scene;
  ASSERT_NE(scene, nullptr);
  int leftOut = 0;
  for (float t = 560; t < 900; t += 17) {
    SCOPED_TRACE(t);
    renderLayer(1.0f, t);  // the frame's step: particles and flares move on
    scene->boundShadowReceivers = false;
    scene->opaqueOrder = PLAYER_3DS::OpaqueOrder::kAsSorted;
    renderLayer(0.0f, t);
    const std::vector<unsigned char> whole = framePixels();
    scene->boundShadowReceivers = true;
    scene->opaqueOrder = PLAYER_3DS::OpaqueOrder::kChosen;
    renderLayer(0.0f, t);
    const std::vector<unsigned char> bounded = framePixels();
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != bounded[i];
    EXPECT_EQ(differing, 0);
    for (int i = 0; i < scene->objectCount; ++i) leftOut += scene->drawList[i].shadowReach != ShadowReach::kAnywhere;
  }
  EXPECT_GT(leftOut, 20);  // the bounds were at work
  EXPECT_GT(scene->opaqueRunsDrawnBackwards, 10);
  unloadLayer();
  destroyFlareSet();
}

TEST(IslandSkyTest, TheSkyBehindTheOpaqueMeshesAndTheKnotsUnblendedGiveTheIslandsFrames) {
  // The sample show's island, read from its own script: its sky box with
  // clouds behind the ground, the sea and the torus knots (drawn without
  // blending, their material being opaque), both cameras.
  ProcessStateGuard state;
  ScratchDir dir;
  demogen::writePictures(dir.path());
  demogen::writeShow(dir.path());
  GlTestContext gl{kWidth, kHeight};
  createFlareSet("flare/CANDLE.JPG");
  resetEngineSeen();
  loadLayer("scripts/island.txt");
  SkyBox* sky = currentLayer()->skybox;
  PLAYER_3DS* scene = currentLayer()->scene;
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(sky->clouds, nullptr);
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  ASSERT_GT(stencilBits, 0) << "the frames compared would be the same way";
  for (float t = 0; t < 1200; t += 61) {
    SCOPED_TRACE(t);
    renderLayer(1.0f, t);  // the frame's step: the flare and the knots move on
    sky->behindOpaqueMeshes = false;
    scene->unblendedMeshEffects = false;
    renderLayer(0.0f, t);
    const std::vector<unsigned char> first = framePixels();
    sky->behindOpaqueMeshes = true;
    scene->unblendedMeshEffects = true;
    renderLayer(0.0f, t);
    const std::vector<unsigned char> behind = framePixels();
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != behind[i];
    EXPECT_EQ(differing, 0);
  }
  unloadLayer();
  destroyFlareSet();
}

}  // namespace
