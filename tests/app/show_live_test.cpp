// SPDX-License-Identifier: GPL-2.0-or-later
// Whole headless runs that cross from one part of a show into the next:
// what one layout leaves behind in GL state must not change the next one's
// picture, and a fatal error while the music thread mixes ends the run
// cleanly.
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "support/demo_folder.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Pixels of two pictures of one size that differ by more than `tolerance`
// in any channel; -1 when either cannot be read or the sizes differ.
int differingPixels(const std::string& a, const std::string& b, int tolerance) {
  Picture pa, pb;
  bool alpha = false;
  const bool ok = readPng(a.c_str(), &pa, &alpha) && readPng(b.c_str(), &pb, &alpha);
  int count = -1;
  if (ok && pa.width == pb.width && pa.height == pb.height) {
    count = 0;
    const auto* x = static_cast<const unsigned char*>(pa.pixels);
    const auto* y = static_cast<const unsigned char*>(pb.pixels);
    for (int i = 0; i < pa.width * pa.height; ++i)
      for (int c = 0; c < 3; ++c)
        if (std::abs(x[4 * i + c] - y[4 * i + c]) > tolerance) {
          ++count;
          break;
        }
  }
  freePicture(&pa);
  freePicture(&pb);
  return count;
}

class ShowLiveTest : public ::testing::Test {
 protected:
  // Three layouts: a shadowed scene (to frame 800), a scene with a texture
  // layer drawn onto its screen (to 900), a plain scene (to 1000), then the
  // end.
  ShowLiveTest() {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
    writeSolidBmp24("DATA/screen.bmp", 64, 64, 0x000000);
    demo::writeScene("screen.3ds", demo::SceneSpec{"screen.bmp"});
    demo::writeFile("shadowed.script", demo::engine("scene.3ds", "0.2 0.2 0.3", 100000,
                                                    "\"shadowemiter\" \"<Spot01>\"\n\"shadowrender\" \"<1>\"\n"));
    demo::writeFile("screen.script", demo::engine("screen.3ds", "0.3 0.1 0.1", 100000));
    demo::writeFile("inner.script", demo::engine("scene.3ds", "0 1 0", 100000));
    demo::writeFile("plain.script", demo::engine("scene.3ds", "0.1 0.3 0.1", 100000));
    demo::writeFile("shadowed.txt", demo::block({{"MainLayer", "shadowed.script"}}));
    demo::writeFile("screen.txt", demo::block({{"MainLayer", "screen.script"}, {"NumOfLayers", "1"},
                                               {"Layer0", "inner.script"}, {"Material0", "Screen"}}));
    demo::writeFile("plain.txt", demo::block({{"MainLayer", "plain.script"}}));
    demo::writeFile("timeline.mx", "800 0 shadowed.txt\n900 0 screen.txt\n1000 0 plain.txt\n1001 0 <END>\n");
  }
  ProgramRun run(float start, int frames, const std::vector<std::string>& shots) {
    std::vector<std::string> args = {"--headless", "--mode", "320x240", "--fixed-step", "--start",
                                     std::to_string(start), "--frames", std::to_string(frames)};
    for (const std::string& shot : shots) args.insert(args.end(), {"--shot", shot});
    return runVexmont(args);
  }
  ScratchDir dir;
};

// One run through all three layouts against each layout started cold at the
// same frame: the pictures must agree.
TEST_F(ShowLiveTest, EachLayoutLooksTheSameWhateverCameBeforeIt) {
  const ProgramRun through =
      run(780, 200, {"790:shadowed-warm.png", "810:screen-warm.png", "910:plain-warm.png"});
  ASSERT_EQ(through.status, 0) << through.err;
  struct Case {
    const char* layout;
    float start;
    std::string shot;
  } cases[] = {{"shadowed", 789, "790:shadowed-cold.png"},
               {"screen", 809, "810:screen-cold.png"},
               {"plain", 909, "910:plain-cold.png"}};
  for (const Case& c : cases) {
    ASSERT_EQ(run(c.start, 3, {c.shot}).status, 0) << c.layout;
    const std::string name = c.layout;
    EXPECT_EQ(differingPixels(name + "-warm.png", name + "-cold.png", 2), 0) << c.layout;
  }
  // The screen layout really shows its texture layer, and the shadowed one
  // its shadow: the three pictures differ from each other.
  EXPECT_GT(differingPixels("shadowed-warm.png", "screen-warm.png", 8), 1000);
  EXPECT_GT(differingPixels("screen-warm.png", "plain-warm.png", 8), 1000);
}

// A fatal error on the first frame of a later layout, while the null output's
// thread mixes the music: the run ends with the message and status 1, after
// the exit hooks, with no sanitizer report and no normal end in the log.
TEST_F(ShowLiveTest, AFatalErrorWhileTheMusicMixesEndsTheRunCleanly) {
  demo::writeFile("plain.script", demo::engine("scene.3ds", "0.1 0.3 0.1", 100000, "\"cameraname\" \"<Nobody>\"\n"));
  // A headless run mixes the music on the null output's thread from the
  // start; the broken layout comes 20 frames in.
  const ProgramRun broken = run(880, 100, {});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err,
            "ERROR: Null pointer !\nplain.script, line 7: key \"cameraname\": the scene has no camera \"Nobody\"\n")
      << "nothing else on standard error: no sanitizer report";
  const std::string log = readWholeFile("program.log");
  EXPECT_NE(log.find(" : Null pointer !\nplain.script, line 7: "), std::string::npos);
  EXPECT_EQ(log.find("Program finished normaly"), std::string::npos);
}

}  // namespace
