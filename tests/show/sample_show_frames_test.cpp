// SPDX-License-Identifier: GPL-2.0-or-later
// The sample show played in-process, with the shortcuts that leave the
// pictures as they are and with everything drawn: the frames the overlay
// covers with an opaque picture (the loader over the hall, the closing
// sequence over the island) are advanced without being drawn, and texture
// layers are kept to the corner their texture is copied from; every
// picture of the run is the one drawing everything gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music_player.h"
#include "core/settings.h"
#include "demogen/demogen.h"
#include "effects/random_stream.h"
#include "show/demo.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"
#include "ui/overlay_state.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kShotEvery = 25;
// And the first frames the loader's fade shows the hall in: the lens flare
// there takes ten frames to come up to full strength.
constexpr int kFirstUncovered[] = {451, 452, 455};

class SampleShowFramesTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  SampleShowFramesTest() : gl(kWidth, kHeight) {
    demogen::writeTunes(dir.path());
    demogen::writePictures(dir.path());
    demogen::writeCharacterModels(dir.path());
    demogen::writeShow(dir.path());
    setMusicSilent(true);
    setMusicClocked(true);  // the level bars follow the frames, not the wall clock
  }
  ~SampleShowFramesTest() override { setMusicClocked(false); }

  struct Run {
    std::vector<std::string> pictures;  // every kShotEvery-th frame's
    long long undrawn;
  };

  // Plays `frames` frames from `start`; with `closeAt` >= 0 the closing
  // sequence begins that many frames in and the run goes on to its end.
  Run play(bool drawEverything, float start, int frames, int closeAt) {
    g_run = RunOptions{};
    g_run.fixedStep = true;
    g_run.startFrame = start;
    g_run.drawEverything = drawEverything;
    playbackFinished = 0;
    overlayResetState();
    resetRandomStream();
    demoInit();
    Run run;
    for (int i = 0; i < frames || (closeAt >= 0 && playbackFinished == 0); ++i) {
      if (i == closeAt) {
        OverlayState& s = overlayState();
        s.endingStarted = 1;
        s.endStartTime = demoRunTime() + 1.0f;  // the next frame's time
      }
      const std::string shot = "shot-" + std::to_string(i) + ".png";
      // Not the first frame: its level bars hold what the music player
      // mixed last, in the run before.
      bool due = i % kShotEvery == 0 && i > 0;
      for (int f : kFirstUncovered) due = due || (start == 0.0f && i == f);
      g_run.shotCount = due ? 1 : 0;
      g_run.shots[0] = Shot{};
      std::snprintf(g_run.shots[0].file, sizeof g_run.shots[0].file, "%s", shot.c_str());
      demoFrame();
      if (g_run.shotCount == 1) {
        EXPECT_TRUE(g_run.shots[0].taken && !g_run.shots[0].failed) << i;
        run.pictures.push_back(readWholeFile(shot));
      }
      if (i > frames + 400) break;  // a closing sequence that never ends
    }
    g_run.shotCount = 0;
    run.undrawn = demoFramesUndrawn();
    demoShutdown();
    return run;
  }

  void expectSamePictures(const Run& drawn, const Run& shortcut) {
    ASSERT_EQ(drawn.pictures.size(), shortcut.pictures.size());
    for (size_t k = 0; k < drawn.pictures.size(); ++k)
      EXPECT_TRUE(drawn.pictures[k] == shortcut.pictures[k]) << "picture " << k;
  }

  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(SampleShowFramesTest, TheHallUnderTheLoaderIsAdvancedNotDrawnAndLooksTheSameWhenUncovered) {
  // The loader covers the hall up to frame 450 and fades into the logo to
  // 600; the hall's particles, camera and lens flare go on underneath.
  const Run drawn = play(true, 0.0f, 626, -1);
  const Run shortcut = play(false, 0.0f, 626, -1);
  EXPECT_EQ(drawn.undrawn, 0);
  EXPECT_GT(shortcut.undrawn, 100);
  expectSamePictures(drawn, shortcut);
}

TEST_F(SampleShowFramesTest, TheClosingSequencesCoversHideTheIslandToTheEnd) {
  const Run drawn = play(true, 1800.0f, 10, 10);
  const Run shortcut = play(false, 1800.0f, 10, 10);
  EXPECT_EQ(drawn.undrawn, 0);
  EXPECT_GT(shortcut.undrawn, 250);  // from the first cover at full strength, 80 frames in
  expectSamePictures(drawn, shortcut);
}

TEST_F(SampleShowFramesTest, TheScreensTextureLayerKeptToItsCornerGivesTheSameFrames) {
  // The screen layout: the stage drawn into the screen's texture, the
  // main layer clearing its background.
  const Run drawn = play(true, 2300.0f, 76, -1);
  const Run shortcut = play(false, 2300.0f, 76, -1);
  expectSamePictures(drawn, shortcut);
}

}  // namespace
