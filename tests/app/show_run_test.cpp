// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the program on a two-layout demo folder: the right layout at
// the right frame, the end line ending the run cleanly, --check and --start.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "support/demo_folder.h"
#include "support/picture_files.h"
#include "scene/scene_builder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The colour of the picture's top-left pixel, 0xRRGGBB; -1 when unreadable.
long cornerOf(const std::string& path) {
  Picture p;
  bool hasAlpha = false;
  if (!readPng(path.c_str(), &p, &hasAlpha)) return -1;
  const auto* rgba = static_cast<const unsigned char*>(p.pixels);
  // Red goes into the high byte, so the bytes FF 00 00 give 0xFF0000. No packed colour is
  // negative, which leaves -1 free to mean an unreadable picture.
  const long rgb = (long(rgba[0]) << 16) | (long(rgba[1]) << 8) | rgba[2];
  freePicture(&p);
  return rgb;
}

// Each layout fills the background with its own colour, so one corner pixel tells which of them
// was on screen. The number on a timeline line is where that layout ends: red plays up to frame
// 800 and green from there to 900.
class ShowRunTest : public ::testing::Test {
 protected:
  ShowRunTest() {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
    demo::writeFile("red.script", demo::engine("scene.3ds", "1 0 0", 100000));
    demo::writeFile("green.script", demo::engine("scene.3ds", "0 1 0", 100000));
    demo::writeFile("red.txt", demo::block({{"MainLayer", "red.script"}}));
    demo::writeFile("green.txt", demo::block({{"MainLayer", "green.script"}}));
    // The panel shows its loader and logo until frame 750, so the shots come
    // after it.
    demo::writeFile("timeline.mx", "# two layouts\n800 0 red.txt\n900 0 green.txt\n901 0 <END>\n");
  }
  // Reads the file again at each call, so call it after the run whose log is wanted.
  std::string log() const { return readWholeFile("program.log"); }

  ScratchDir dir;
};

TEST_F(ShowRunTest, PlaysEachLayoutAtItsFramesAndEndsCleanlyAtTheEndLine) {
  const ProgramRun run = runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "760", "--shot",
                                     "780:red.png", "--shot", "850:green.png", "--frames", "1000", "--stats"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cornerOf("red.png"), 0xFF0000);
  EXPECT_EQ(cornerOf("green.png"), 0x00FF00);
  // Frames 760 to 899, one a step: the end line's own frame is not drawn.
  const size_t row = run.out.find("\nwhole run ");
  int frames = 0;
  ASSERT_NE(row, std::string::npos) << run.out;
  EXPECT_EQ(std::sscanf(run.out.c_str() + row, "\nwhole run %d", &frames), 1);
  EXPECT_EQ(frames, 140);
  const std::string text = log();
  EXPECT_NE(text.find("\n PROGRAM: -- LastFrame will be 900 "), std::string::npos);
  EXPECT_NE(text.find("\n PROGRAM: -- DEBUG: Alloc Raport: \n PROGRAM: -- DEBUG: End of alloc raport."),
            std::string::npos)
      << "nothing may be left allocated";
  const std::string last = "\n Program finished normaly !";
  EXPECT_EQ(text.rfind(last), text.size() - last.size());
  EXPECT_EQ(text.find("glError"), std::string::npos);
}

// The pixel at the middle of a picture, 0xRRGGBB; -1 when unreadable.
long middleOf(const std::string& path) {
  Picture p;
  bool hasAlpha = false;
  if (!readPng(path.c_str(), &p, &hasAlpha)) return -1;
  const auto* rgba = static_cast<const unsigned char*>(p.pixels) + 4 * ((p.height / 2) * p.width + p.width / 2);
  const long rgb = (long(rgba[0]) << 16) | (long(rgba[1]) << 8) | rgba[2];
  freePicture(&p);
  return rgb;
}

int channel(long rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

// The box between the camera and what lies behind it, see-through and then
// additive, in one run: a see-through box writes no depth, so the flare
// behind it still shows through it; an additive one keeps the grey behind
// it by one minus its own colour (what it gives over black).
TEST_F(ShowRunTest, SeeThroughAndAdditiveMaterialsShowWhatLiesBehindThem) {
  demo::SceneSpec glass;
  glass.screenTransparency = 0.5f;
  demo::writeScene("glass.3ds", glass);
  demo::SceneSpec additive;
  additive.screenAdditive = true;
  additive.screenTexture = "dark.bmp";  // dark enough not to saturate where it is lit
  writeSolidBmp24("DATA/dark.bmp", 8, 8, 0x403020);
  demo::writeScene("additive.3ds", additive);
  const std::string flare = demo::block({{"classname", "flare"}, {"origin", "0 5 0"}});
  demo::writeFile("bare.script", demo::engine("glass.3ds", "0 0 0", 100000));
  demo::writeFile("flare.script", demo::engine("glass.3ds", "0 0 0", 100000) + flare);
  demo::writeFile("black.script", demo::engine("additive.3ds", "0 0 0", 100000));
  demo::writeFile("grey.script", demo::engine("additive.3ds", "0.5 0.5 0.5", 100000));
  for (const char* name : {"bare", "flare", "black", "grey"})
    demo::writeFile(std::string(name) + ".txt", demo::block({{"MainLayer", std::string(name) + ".script"}}));
  demo::writeFile("timeline.mx", "780 0 bare.txt\n880 0 flare.txt\n900 0 black.txt\n920 0 grey.txt\n921 0 <END>\n");
  const ProgramRun run = runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "760", "--shot",
                                     "770:bare.png", "--shot", "870:flare.png", "--shot", "890:black.png", "--shot",
                                     "910:grey.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const long bare = middleOf("bare.png"), lit = middleOf("flare.png");
  const long black = middleOf("black.png"), grey = middleOf("grey.png");
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(channel(lit, c), channel(bare, c) + 40) << "the flare behind the glass, channel " << c;
    const int behind = 128, own = channel(black, c);
    EXPECT_NEAR(channel(grey, c), own + behind * (255 - own) / 255, 2) << "channel " << c;
  }
}

// A cube between the spot and a floor, 30 units from the spot, which is 85
// from the floor. The emitter's near plane lies at 45 unless the script
// says otherwise, so by default the cube is nearer the emitter than its
// near plane and casts no shadow; with the plane at 4.5 it does.
TEST_F(ShowRunTest, TheEmittersDefaultNearPlaneLeavesOutWhatIsNearerThan45) {
  SceneBuilder b;
  b.material("Floor", {0.8f, 0.8f, 0.8f});
  b.mesh("Floor", {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0}, {0, 1, 2, 0, 2, 3}, "Floor");
  b.cube("Cube", {0.0f, -38.8f, 38.8f}, 2.0f, "Floor");
  b.camera("Camera01", {{0, {0, 40, 40}}}, {0, 0, 0}, 45.0f);
  b.spot("Spot01", {0, -60, 60}, {0, 0, 0}, {1, 1, 1}, 60.0f);
  ASSERT_TRUE(b.save("shadow.3ds"));
  const std::string shadows = "\"shadowemiter\" \"<Spot01>\"\n\"shadowrender\" \"<1>\"\n";
  auto paras = [](const char* nearPlane) {
    return demo::block({{"classname", "ShadowParas"}, {"DepthSlopeScale", "0"}, {"DepthSlopeBias", "0"},
                        {"AlphaBias", "0"}, {"EmiterNearPlane", nearPlane}, {"EmiterFarPlane", "512"},
                        {"EmiterFOV", "16"}});
  };
  demo::writeFile("default.script", demo::engine("shadow.3ds", "0 0 0", 100000, shadows));
  demo::writeFile("far.script", demo::engine("shadow.3ds", "0 0 0", 100000, shadows) + paras("45"));
  demo::writeFile("near.script", demo::engine("shadow.3ds", "0 0 0", 100000, shadows) + paras("4.5"));
  for (const char* name : {"default", "far", "near"})
    demo::writeFile(std::string(name) + ".txt", demo::block({{"MainLayer", std::string(name) + ".script"}}));
  demo::writeFile("timeline.mx", "780 0 default.txt\n800 0 far.txt\n820 0 near.txt\n821 0 <END>\n");
  const ProgramRun run = runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "770", "--shot",
                                     "775:default.png", "--shot", "795:far.png", "--shot", "815:near.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string byDefault = readWholeFile("default.png");
  ASSERT_FALSE(byDefault.empty());
  EXPECT_TRUE(byDefault == readWholeFile("far.png"));
  EXPECT_FALSE(byDefault == readWholeFile("near.png")) << "the cube casts its shadow when the plane lets it in";
}

TEST_F(ShowRunTest, CheckReportsWhatTheShowHoldsWithoutPlaying) {
  const ProgramRun run = runVexmont({"--check"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The panel's pictures count too: --check loads them as a run does.
  EXPECT_EQ(run.out, "timeline.mx: 2 layouts, 2 layers, 2 scenes, 2 materials, 40 textures\n");
  EXPECT_NE(log().find("\n Program finished normaly !"), std::string::npos);
}

// --check loads everything a run will load, not only what the timeline
// names: a run would end with these messages when it reached them.
TEST_F(ShowRunTest, CheckLoadsThePanelsPicturesAndEveryTune) {
  struct Case {
    const char* what;
    const char* file;
    std::string contents;  // empty: the file is removed
    std::string error;
  } cases[] = {
      {"a missing tune", "msx/TUNE07.XM", "", "ERROR: File not found\nmsx/TUNE07.XM\n"},
      {"a damaged tune", "msx/TUNE03.XM", "Extended Module: but nothing more", "ERROR: Error loading file\nmsx/TUNE03.XM\n"},
      {"a missing panel picture", "DATA/panel0.png", "",
       "ERROR: Texture (Data/panel0.png)() preload error ![base]\nData/panel0.png: cannot be opened: No such file or "
       "directory\n"},
  };
  for (const Case& c : cases) {
    const std::string kept = readWholeFile(c.file);
    ASSERT_FALSE(kept.empty()) << c.file;
    if (c.contents.empty())
      std::remove(c.file);
    else
      writeWholeFile(c.file, c.contents);
    const ProgramRun run = runVexmont({"--check"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
    EXPECT_EQ(run.out.find("timeline.mx:"), std::string::npos) << c.what << ": no summary";
    writeWholeFile(c.file, kept);
  }
}

TEST_F(ShowRunTest, CheckEndsWithTheFirstErrorAndStatusOne) {
  struct Case {
    const char* what;
    std::string timeline;
    std::string error;
  } cases[] = {
      {"a blank line", "800 0 red.txt\n\n900 0 green.txt\n",
       "ERROR: Format error !\ntimeline.mx, line 2: a blank line (a comment line starts with #)\n"},
      {"a missing layout", "800 0 red.txt\n900 0 blue.txt\n",
       "ERROR:  Parser::Cannot open file ! -- line 1074 \nblue.txt, named in timeline.mx, line 2: cannot be opened\n"},
  };
  for (const Case& c : cases) {
    demo::writeFile("timeline.mx", c.timeline);
    const ProgramRun run = runVexmont({"--check"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
  }
}

// Mistakes that only a layout's first frame finds end --check with the
// message the run would show, not with a passing summary.
TEST_F(ShowRunTest, CheckFindsWhatTheFirstFrameOfEachLayoutWouldFind) {
  demo::writeSolidTexinfo("red.tex", "red.bmp", 0xFF0000);
  struct Case {
    const char* what;
    std::string greenScript, greenLayout;
    std::string error;
  } cases[] = {
      {"a texture layer onto a material the main scene lacks", demo::engine("scene.3ds", "0 1 0", 100000),
       demo::block({{"MainLayer", "green.script"}, {"NumOfLayers", "1"}, {"Layer0", "red.script"},
                    {"Material0", "Nowhere"}}),
       "ERROR: Cannot find material for texgen !\n"},
      {"a camera the scene lacks", demo::engine("scene.3ds", "0 1 0", 100000, "\"cameraname\" \"<Nobody>\"\n"),
       demo::block({{"MainLayer", "green.script"}}),
       "ERROR: Null pointer !\ngreen.script, line 7: key \"cameraname\": the scene has no camera \"Nobody\"\n"},
      {"a torus knot beyond its limits",
       demo::engine("scene.3ds", "0 1 0", 100000) +
           demo::block({{"classname", "TorusKnot"}, {"filename", "red.tex"}, {"segments", "1010"},
                        {"sides", "8"}, {"radius1", "10"}, {"radius2", "2"}}),
       demo::block({{"MainLayer", "green.script"}}), "ERROR: Bad value !\ngreen.script, line 8: block \"TorusKnot\"\n"},
  };
  for (const Case& c : cases) {
    demo::writeFile("green.script", c.greenScript);
    demo::writeFile("green.txt", c.greenLayout);
    const ProgramRun run = runVexmont({"--check"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
    EXPECT_EQ(run.out.find("timeline.mx:"), std::string::npos) << c.what << ": no summary";
  }
}

// A picture asked for and not written fails the run: one that cannot be
// written and one whose frame never comes are both reported, and the run
// still shuts down normally before ending with status 1.
TEST_F(ShowRunTest, ShotsThatAreNotWrittenFailTheRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {"an unwritable place", {"--shot", "770:no-such-folder/a.png"},
       "vexmont: cannot write the picture no-such-folder/a.png\n"},
      {"a frame past --frames", {"--shot", "900:late.png"},
       "vexmont: no picture for late.png: the run ended before frame 900\n"},
      {"a frame past the end line", {"--frames", "500", "--shot", "950:after.png"},
       "vexmont: no picture for after.png: the run ended before frame 950\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--mode", "320x240", "--fixed-step", "--start", "760",
                                     "--frames", "20", "--shot", "765:good.png"};
    // The case's arguments come last, and the third case relies on its second --frames replacing
    // the first: 760 plus 500 lies beyond the end line at 900, so the end line stops that run
    // before frame 950. The other two keep 20 frames, enough to reach 770 but not 900.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = runVexmont(args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
    // Frame 765 lies within all three runs, so this picture is due whatever happens to the other
    // one.
    EXPECT_EQ(cornerOf("good.png"), 0xFF0000) << c.what << ": the other shots are still taken";
    const std::string last = "\n Program finished normaly !";
    EXPECT_EQ(log().rfind(last), log().size() - last.size()) << c.what;
  }
}

// --start on a timeline that loops begins at the frame of the show a run
// from frame 0 would be at: the loop holds its last end frame (201 frames
// here), and the show's own time (the panel's, the shots') is the start.
TEST_F(ShowRunTest, StartPastTheLoopOfALoopingTimelineIsTheSameFrameAsARunFromZero) {
  demo::writeFile("timeline.mx", "# no end line: loops every 201 frames\n100 0 red.txt\n200 0 green.txt\n");
  struct Case {
    int start;
    long colour;  // frames 0-100 of a pass are red, 100-200 green
  } cases[] = {{801, 0x00FF00}, {1000, 0x00FF00}, {1010, 0xFF0000}, {1105, 0x00FF00}};  // past the panel's opening pictures
  for (const Case& c : cases) {
    const std::string shot = "at" + std::to_string(c.start) + ".png";
    const ProgramRun run = runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start",
                                       std::to_string(c.start), "--frames", "3", "--shot",
                                       std::to_string(c.start + 1) + ":" + shot});
    ASSERT_EQ(run.status, 0) << c.start << ": " << run.err;
    EXPECT_EQ(cornerOf(shot), c.colour) << "start " << c.start << " is frame " << c.start % 201 << " of its pass";
  }
}

// Relative --shot names are the user's, relative to where the program was
// started, as --export's are: not to the -C folder.
TEST_F(ShowRunTest, RelativeShotNamesAreRelativeToTheStartingFolder) {
  const std::string show = fs::current_path().string();
  fs::create_directory("elsewhere");
  RunSetup setup;
  setup.folder = show + "/elsewhere";
  const ProgramRun run = runVexmont({"-C", show, "--headless", "--mode", "320x240", "--fixed-step", "--start", "760",
                                     "--frames", "3", "--shot", "761:here.png"},
                                    setup);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cornerOf("elsewhere/here.png"), 0xFF0000);
  EXPECT_FALSE(fs::exists("here.png"));
  EXPECT_NE(runVexmont({"--help"}).out.find("Relative --shot and --export names\nare relative to the folder the "
                                            "program was started in"),
            std::string::npos);
}

}  // namespace
