// SPDX-License-Identifier: GPL-2.0-or-later
// The scene preview as authors use it: a whole headless run of one scene.
#include <filesystem>
#include <string>

#include "gfx/picture.h"
#include "scene/scene_builder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The share of the picture's pixels that are not black, and whether its
// middle pixel is.
struct Coverage {
  double lit = 0.0;
  bool middleLit = false;
};
Coverage coverageOf(const std::string& path) {
  Picture p;
  bool alpha = false;
  if (!readPng(path.c_str(), &p, &alpha)) return {};
  const auto* rgba = static_cast<const unsigned char*>(p.pixels);
  auto lit = [&](int x, int y) {
    const unsigned char* c = rgba + 4 * (static_cast<size_t>(y) * p.width + x);
    return c[0] + c[1] + c[2] > 30;
  };
  long count = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) count += lit(x, y) ? 1 : 0;
  Coverage c{static_cast<double>(count) / (p.width * p.height), lit(p.width / 2, p.height / 2)};
  freePicture(&p);
  return c;
}

// Real scenes from Debian's assimp-testmodels that a show refuses (no
// camera; no materials either) are still looked at on their own, from a
// camera that frames them.
TEST(PreviewTest, RealScenesWithoutACameraAreSeenFromOneThatFramesThem) {
  const std::string models = "/usr/share/assimp/models/3DS/";
  struct Case {
    const char* file;
    std::string err;
  } cases[] = {
      {"test1.3ds", "vexmont: test1.3ds has no camera; looking from a default camera that frames the whole scene\n"},
      {"RotatingCube.3DS",
       "vexmont: RotatingCube.3DS has no camera; looking from a default camera that frames the whole scene\n"
       "vexmont: RotatingCube.3DS has no materials; drawing it with the default material\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    fs::create_directory("DATA");  // where the scene's pictures are looked for
    for (const char* picture : {"IMAGE1.jpg", "IMAGE2.jpg", "CWALL02.jpg"}) fs::copy_file(models + picture, std::string("DATA/") + picture);
    fs::copy_file(models + c.file, c.file);
    const ProgramRun run = runVexmont({"--preview", c.file, "--headless", "--mode", "320x240", "--fixed-step",
                                       "--frames", "2", "--shot", "0:seen.png"});
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.file;
    const Coverage seen = coverageOf("seen.png");
    EXPECT_TRUE(seen.middleLit) << c.file;
    EXPECT_GT(seen.lit, 0.15) << c.file << ": the scene fills a good part of the picture";
    EXPECT_LT(seen.lit, 0.95) << c.file << ": and all of it is in view";
  }
}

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
