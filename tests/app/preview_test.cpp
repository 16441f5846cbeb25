// SPDX-License-Identifier: GPL-2.0-or-later
// The scene preview as authors use it: a whole headless run of one scene.
#include <string>

#include "scene/scene_builder.h"
#include "support/test_support.h"

namespace {

TEST(PreviewTest, MovingCameraGivesDifferentPicturesThatRepeatExactly) {
  ScratchDir dir;
  SceneBuilder b;
  b.material("Mat", {0.8f, 0.4f, 0.2f});
  b.cube("Box", {0, 0, 0}, 2.0f, "Mat");
  b.camera("Cam", {{0, {0, -10, 0}}, {50, {6, -6, 3}}}, {0, 0, 0});
  ASSERT_TRUE(b.save("scene.3ds"));
  auto run = [](const std::string& suffix) {
    return runVexmont({"--preview", "scene.3ds", "--camera", "Cam", "--headless", "--mode", "320x240",
                       "--fixed-step", "--frames", "40", "--shot", "0:a" + suffix + ".png", "--shot",
                       "30:b" + suffix + ".png"});
  };
  const ProgramRun first = run("1");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(run("2").status, 0);
  const std::string a1 = readWholeFile("a1.png"), b1 = readWholeFile("b1.png");
  ASSERT_FALSE(a1.empty());
  EXPECT_NE(a1, b1);
  EXPECT_EQ(a1, readWholeFile("a2.png"));
  EXPECT_EQ(b1, readWholeFile("b2.png"));
  EXPECT_EQ(readWholeFile("program.log").find("still allocated"), std::string::npos);
}

// A scene whose only motion is a light changing colour still plays: the
// loop runs to the last key of any track, not only of the moving nodes.
TEST(PreviewTest, AnimationByLightColourAloneIsPlayed) {
  ScratchDir dir;
  SceneBuilder b;
  b.material("Mat", {1, 1, 1});
  b.cube("Box", {0, 0, 0}, 2.0f, "Mat");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  b.omni("Lamp", {0, -8, 4}, {0, 0, 0}, {{0, {0, 0, 0}}, {40, {1, 1, 1}}});
  ASSERT_TRUE(b.save("scene.3ds"));
  // Brightness 0: surfaces show the lights, not the emission.
  const ProgramRun run = runVexmont({"--preview", "scene.3ds", "--headless", "--mode", "320x240", "--brightness", "0",
                                     "--fixed-step", "--frames", "40", "--shot", "0:dark.png", "--shot",
                                     "35:lit.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readWholeFile("dark.png"), readWholeFile("lit.png"));
}

TEST(PreviewTest, UnknownCameraEndsWithTheRenderersMessage) {
  ScratchDir dir;
  SceneBuilder b;
  b.material("Mat", {1, 1, 1});
  b.cube("Box", {0, 0, 0}, 2.0f, "Mat");
  b.camera("Cam", {{0, {0, -10, 0}}}, {0, 0, 0});
  ASSERT_TRUE(b.save("scene.3ds"));
  const ProgramRun run = runVexmont({"--preview", "scene.3ds", "--camera", "Nobody", "--headless", "--frames", "2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: Null pointer !\n");
}

}  // namespace
