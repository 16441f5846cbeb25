// SPDX-License-Identifier: GPL-2.0-or-later
// The whole sample show played twice at 640x480, headless and one fixed
// step at a time: once with every drawing shortcut (the logo drawn only in
// its bands, the shadow pass's receiver bounds, the opaque run drawn
// backwards where that saves work, the meshes' effects unblended, nothing
// drawn under an opaque overlay picture), once drawing everything whole and
// in order. Every hundredth frame must come out the same to the byte: a
// shortcut that leaves a GL state or a texture behind shows up however
// many frames later it matters.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "audio/music_player.h"
#include "core/settings.h"
#include "demogen/demogen.h"
#include "effects/music_levels.h"
#include "effects/random_stream.h"
#include "scene/scene_player.h"
#include "show/demo.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"
#include "ui/overlay_state.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kEvery = 100;  // show frames between compared pictures
// Show frames per rendered frame: every frame of the show would take six
// minutes for the two runs; four land on every hundredth frame. (The
// tentacles' dependence on what was drawn before them showed only one frame
// at a time; effects2_draw_test.cpp holds that case.)
constexpr double kStep = 4.0;

struct Pictures {
  std::vector<int> frames;
  std::vector<std::vector<unsigned char>> pixels;
};

Pictures playWholeShow(bool shortcuts) {
  g_run = RunOptions{};
  g_run.fixedStep = true;
  g_run.fixedStepFrames = kStep;
  playbackFinished = 0;
  g_input = InputState{};
  overlayResetState();
  resetRandomStream();
  resetEffectLevels();
  g_run.drawEverything = !shortcuts;
  demoInit();
  if (!shortcuts) {
    for (int i = 0; PLAYER_3DS* scene = demoScene(i); ++i) {
      scene->boundShadowReceivers = false;
      scene->opaqueOrder = PLAYER_3DS::OpaqueOrder::kAsSorted;
      scene->unblendedMeshEffects = false;
    }
  }
  Pictures p;
  const float end = demoEndFrame();
  while (demoRunTime() + static_cast<float>(kStep) < end) {
    if (!shortcuts) {
      // One band over the whole viewport: the logo drawn whole.
      PictureBands& bands = overlayLogoBands();
      bands.width = kWidth;
      bands.height = kHeight;
      bands.count = 1;
      bands.boxes[0] = ViewportBox{0, 0, kWidth, kHeight};
    }
    demoFrame();
    const int frame = static_cast<int>(demoRunTime());
    if (frame % kEvery != 0) continue;
    std::vector<unsigned char> pixels(4 * kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    p.frames.push_back(frame);
    p.pixels.push_back(std::move(pixels));
  }
  demoShutdown();
  return p;
}

TEST(WholeShowShortcutsTest, EveryHundredthFrameIsTheOneDrawingEverythingWholeGives) {
  ProcessStateGuard state;
  ScratchDir dir;
  demogen::writeTunes(dir.path());
  demogen::writePictures(dir.path());
  demogen::writeCharacterModels(dir.path());
  demogen::writeShow(dir.path());
  setMusicSilent(true);
  setMusicClocked(true);  // the music follows the frames, as in a fixed-step run
  GlTestContext gl{kWidth, kHeight};
  const Pictures whole = playWholeShow(false);
  const Pictures quick = playWholeShow(true);
  setMusicClocked(false);
  ASSERT_EQ(whole.frames, quick.frames);
  ASSERT_GT(whole.frames.size(), 60u) << "the whole show, past its loop";
  for (size_t k = 0; k < whole.frames.size(); ++k) {
    int differing = 0;
    for (size_t i = 0; i < whole.pixels[k].size(); i += 4)
      for (int c = 0; c < 3; ++c) differing += whole.pixels[k][i + c] != quick.pixels[k][i + c] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "frame " << whole.frames[k];
  }
}

}  // namespace
