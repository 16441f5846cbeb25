// SPDX-License-Identifier: GPL-2.0-or-later
// The timeline playing demo folders written by the tests, in-process on the
// offscreen context with one frame per rendered frame.
#include "show/demo.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "audio/music_player.h"
#include "core/settings.h"
#include "gfx/material.h"
#include "layer/layer.h"
#include "scene/scene_player.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

using demo::block;

// Each test writes its own timeline and layout files by relative path, then calls start(), drives
// the show with demoFrame(), and reads the result from currentLayer() and the playback globals.
// Members are built in the order state, dir, gl, so both dir and gl are in place when the
// constructor body writes the basic files.
class DemoTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  DemoTest() : gl(64, 64) {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
    setMusicSilent(true);
    g_run = RunOptions{};
    g_run.fixedStep = true;
    playbackFinished = 0;
  }
  // This body runs before gl and dir are destroyed, so the show is shut down while its context
  // still exists. The flag prevents a second shutdown after stop().
  ~DemoTest() override {
    if (started_) demoShutdown();
  }

  void start() {
    demoInit();
    started_ = true;
  }
  void stop() {
    demoShutdown();
    started_ = false;
  }
  // Returns the fatal message, or an empty string when the start succeeds. In that case the show
  // stays running and started_ stays true.
  std::string fatalOfStart() {
    FatalTrap trap;
    try {
      start();
    } catch (const FatalExit& e) {
      // demoInit() did not finish, so the destructor must not call demoShutdown() for it.
      started_ = false;
      return e.message;
    }
    return "";
  }
  // Unlike fatalOfStart(), this leaves started_ alone: the show was already started and still has
  // to be shut down after a fatal frame.
  std::string fatalOfFrame() {
    FatalTrap trap;
    try {
      demoFrame();
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  }

  // A layout showing the box over a background of `clearColor`.
  static void writeLayout(const std::string& path, const std::string& clearColor) {
    // The script's name comes from the layout's path, so two layouts in one test never overwrite
    // each other's script.
    const std::string script = path + ".script";
    demo::writeFile(script, demo::engine("scene.3ds", clearColor, 100000));
    demo::writeFile(path, block({{"MainLayer", script}}));
  }

  const Layer& shown() const { return *currentLayer(); }
  // Tells the test layouts apart by background: "1 0 0" gives a red part of 1, "0 1 0" gives 0.
  bool showsRed() const { return shown().clearColor[0] == 1.0f; }

  ScratchDir dir;
  GlTestContext gl;
  bool started_ = false;
};

TEST_F(DemoTest, TimelineExamplePlaysItsSegmentsAndEnds) {
  std::system("mkdir -p layouts");
  writeLayout("layouts/intro.txt", "1 0 0");
  writeLayout("layouts/city.txt", "0 1 0");
  demo::writeFile("timeline.mx",
                  "# the example\n"
                  "500 0 layouts/intro.txt\n"
                  "1200 0 layouts/city.txt\n"
                  "1800 -700 LAYOUTS/INTRO.TXT\n"
                  "1801 0 <END>\n");
  start();
  // Three lines name layouts, but the first and third differ only in letter case and share one.
  EXPECT_EQ(demoCounts().layouts, 2);
  // Local time is the frame minus the segment's start minus the line's second number. Frame 1201
  // lies in the segment that starts at 1200 with -700, so it gives 1201 - 1200 + 700 = 701.
  struct Probe {
    int frame;
    bool intro;
    float localTime;
  } probes[] = {{0, true, 0},      {499, true, 499},  {500, true, 500},  // the boundary: loaded first
                {501, false, 1},   {1199, false, 699}, {1200, true, 700}, // city, then intro again
                {1201, true, 701}, {1799, true, 1299}};
  // Index of the next probe to check. The probes must stay in rising frame order, or the ones
  // after a misplaced entry are never reached.
  int next = 0;
  for (int frame = 0; frame < 1800; ++frame) {
    demoFrame();
    ASSERT_EQ(playbackFinished, 0) << frame;
    ASSERT_EQ(demoFrameTime(), static_cast<float>(frame));
    if (next < 8 && probes[next].frame == frame) {
      EXPECT_EQ(showsRed(), probes[next].intro) << frame;
      EXPECT_FLOAT_EQ(shown().scene->currentFrame, probes[next].localTime) << frame;
      ++next;
    }
  }
  // Proves that no probe was skipped.
  EXPECT_EQ(next, 8);
  // A marker no probe expects: if the next frame still moved the scene, it would be overwritten.
  currentLayer()->scene->currentFrame = -1.0f;
  demoFrame();  // reaches the end frame: nothing is drawn
  EXPECT_EQ(playbackFinished, 1);
  EXPECT_EQ(currentLayer()->scene->currentFrame, -1.0f);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- LastFrame will be 1800 "), std::string::npos);
}

TEST_F(DemoTest, WithoutAnEndLineTheTimelineLoopsAndStartMovesTheFirstFrame) {
  writeLayout("a.txt", "1 0 0");
  writeLayout("b.txt", "0 1 0");
  demo::writeFile("timeline.mx", "100 0 a.txt\n200 0 b.txt\n");
  // Frame 150 falls in the second segment, which starts at 100, so the scene's own time is 150 -
  // 100 = 50.
  g_run.startFrame = 150.0f;
  start();
  demoFrame();  // the first frame steps by 0
  EXPECT_EQ(demoFrameTime(), 150.0f);
  EXPECT_FALSE(showsRed());
  EXPECT_FLOAT_EQ(shown().scene->currentFrame, 50.0f);
  // Fifty steps lead from 150 to 200, the last frame that still belongs to the second segment.
  for (int frame = 151; frame <= 200; ++frame) demoFrame();
  EXPECT_EQ(demoFrameTime(), 200.0f);
  demoFrame();  // 201 is in no segment: back to 0
  EXPECT_EQ(demoFrameTime(), 0.0f);
  EXPECT_TRUE(showsRed());
  EXPECT_EQ(playbackFinished, 0);
}

TEST_F(DemoTest, TimelinesWithoutLayoutsOrFileAreFatal) {
  writeLayout("a.txt", "1 0 0");
  struct Case {
    const char* timeline;  // null: no file
    std::string message;
  } cases[] = {
      {nullptr, "Cannot open timeline.mx !"},
      {"# nothing but a comment\n", "No scenes in pool !"},
      {"100 0 <END>\n", "No scenes in pool !"},
      {"100 0 a.txt\n\n200 0 a.txt\n",
       "Format error !\ntimeline.mx, line 2: a blank line (a comment line starts with #)"},
      {"100 0 a.txt\n100 0 a.txt\n",
       "Logic error !\ntimeline.mx, line 2: end frames must grow from line to line: 100 after 100"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so the previous timeline has to go before the case that expects
    // none.
    std::remove("timeline.mx");
    if (c.timeline != nullptr) demo::writeFile("timeline.mx", c.timeline);
    // A timeline that was wrongly accepted returns an empty string and fails here too.
    EXPECT_EQ(fatalOfStart(), c.message) << (c.timeline ? c.timeline : "no file");
  }
}

class TexturePassTest : public DemoTest {
 protected:
  // A main scene whose "Screen" shows a `side` x `side` texture, and a
  // green texture layer with frame loop 200 rendered into it.
  void writeShow(int side, const std::string& alphaKeys) {
    writeSolidBmp24("DATA/screen.bmp", side, side, 0x000000);  // scene textures live under DATA/
    demo::writeScene("main.3ds", demo::SceneSpec{"screen.bmp"});
    demo::writeFile("main.txt", demo::engine("main.3ds", "0 0 1", 100000));
    demo::writeFile("tex.txt", demo::engine("scene.3ds", "0 1 0", 200));
    // Layer0 and Material0 belong together by their number: the layer is drawn into that
    // material's texture.
    demo::writeFile("layout.txt", "{\n\"MainLayer\" \"<main.txt>\"\n\"NumOfLayers\" \"<1>\"\n\"Layer0\" \"<tex.txt>\"\n"
                                  "\"Material0\" \"<Screen>\"\n" +
                                      alphaKeys + "}\n");
    demo::writeFile("timeline.mx", "100000 0 layout.txt\n");
  }
  // Alpha rises from 0 to 1 over layer frames 0 to 100.
  static std::string ramp() {
    return "\"Alpha_line_0\" \"<1>\"\n\"Abeg_val_0\" \"<0>\"\n\"Abeg_frame_0\" \"<0>\"\n\"Aend_val_0\" \"<1>\"\n"
           "\"Aend_frame_0\" \"<100>\"\n";
  }
  // Looks the material up afresh, since each start() may load a new scene. The result is null if
  // the scene has no "Screen".
  Material* screen() const { return currentLayer()->scene->findMaterial("Screen"); }
};

TEST_F(TexturePassTest, LayerIsRenderedIntoTheTargetWithTheAlphaLine) {
  writeShow(16, ramp());
  // Adding 600, three whole loops of 200, leaves the layer time unchanged. 225 becomes 825, which
  // is frame 25 of the loop and gives alpha 0.25; 150 lies past the ramp's end, where alpha holds
  // at 1.
  struct Case {
    float time, alpha;
  } cases[] = {{50, 0.5f}, {150, 1.0f}, {225, 0.25f}};
  for (const Case& c : cases) {
    // Past the loader picture, which hides the frames before 450 (they are
    // not drawn), at the same layer times: the layer loops every 200.
    g_run.startFrame = c.time + 600.0f;
    start();
    demoFrame();
    Material* m = screen();
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->Alpha, c.alpha, 1e-4f) << c.time;
    EXPECT_EQ(m->opaque, c.alpha >= 0.99f ? 1 : 0) << c.time;
    EXPECT_EQ(m->stencil, 0);
    std::vector<unsigned char> texels(16 * 16 * 4);
    glBindTexture(GL_TEXTURE_2D, m->BaseBind);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const unsigned char* corner = &texels[0];  // the texture layer's background
    EXPECT_LT(corner[0], 30) << c.time;
    EXPECT_GT(corner[1], 220) << c.time;
    // The line's alpha is also stored in the texels: 0.25 should read back as about 64.
    EXPECT_NEAR(corner[3], c.alpha * 255.0f, 2.0f) << c.time;
    // The layer's whole picture fits the texture: its (white) box covers the
    // centre, the green background the corner.
    const unsigned char* centre = &texels[(8 * 16 + 8) * 4];
    EXPECT_GT(centre[0], 200) << c.time;
    // The target is 16 wide and the window 64, so a size left over from the texture pass would
    // show here.
    EXPECT_EQ(g_driver->width, 64) << "the viewport size is restored";
    // The next case starts the show again with another startFrame, so this one has to be shut down
    // first.
    stop();
  }
}

TEST_F(TexturePassTest, UnderTheLoaderTheLayerIsAdvancedButNotDrawn) {
  writeShow(16, ramp());
  // Frame 50 is before 450, so the loader picture still covers the show. The ramp gives 0.5 there.
  g_run.startFrame = 50.0f;
  start();
  demoFrame();
  EXPECT_EQ(demoFramesUndrawn(), 1);
  Material* m = screen();
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->Alpha, 0.5f, 1e-4f) << "the alpha line goes on";
  std::vector<unsigned char> texels(16 * 16 * 4);
  glBindTexture(GL_TEXTURE_2D, m->BaseBind);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_LT(texels[1], 30) << "the texture still holds its black picture, not the green layer";
  stop();
}

TEST_F(TexturePassTest, DisabledAlphaLineKeepsTheMaterialAlpha) {
  // Without alpha keys the line stays off, so the frame must leave the value exactly as loaded.
  writeShow(32, "");
  start();
  const float before = screen()->Alpha;
  demoFrame();
  EXPECT_EQ(screen()->Alpha, before);
}

TEST_F(TexturePassTest, TargetsMustBeTexturedAndSixteenToFiveTwelve) {
  // A side of 8 is below the smallest allowed. The size is checked when the layer is drawn, so
  // start() succeeds and the frame is what fails.
  writeShow(8, "");
  start();
  EXPECT_EQ(fatalOfFrame(), "Bad value !");
  stop();

  // The texture size is valid this time, which leaves the unknown material name as the only cause
  // of the failure.
  writeShow(16, "");
  demo::writeFile("layout.txt", "{\n\"MainLayer\" \"<main.txt>\"\n\"NumOfLayers\" \"<1>\"\n\"Layer0\" \"<tex.txt>\"\n"
                                "\"Material0\" \"<NoSuchMaterial>\"\n}\n");
  start();
  EXPECT_EQ(fatalOfFrame(), "Cannot find material for texgen !");
}

}  // namespace
