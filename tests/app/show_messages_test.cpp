// SPDX-License-Identifier: GPL-2.0-or-later
// What an author reads when a show is broken: the message the program has
// always given, and after it one line that says which file, which line and
// which key or block. Broken shows made by hand, checked through the real
// program, message for message.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Two cases copy a scene from here. This form of copy_file throws when the source is missing, so
// those cases need the assimp sample models installed.
const std::string kModels = "/usr/share/assimp/models/3DS/";

// A one-layout show that loops: red.txt names red.script, whose engine
// block (lines 1 to 7) draws scene.3ds.
class ShowMessagesTest : public ::testing::Test {
 protected:
  ShowMessagesTest() {
    demo::writeShowBasics();
    demo::writeScene("scene.3ds");
    writeScript("");
    demo::writeFile("red.txt", demo::block({{"MainLayer", "red.script"}}));
    demo::writeFile("timeline.mx", "# one layout\n800 0 red.txt\n");
  }
  static void writeScript(const std::string& after, const std::string& inEngine = "") {
    demo::writeFile("red.script", demo::engine("scene.3ds", "1 0 0", 100000, inEngine) + after);
  }
  ScratchDir dir;
};

// A JPEG header that claims 20000x20000 pixels.
std::string hugeJpeg() {
  const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x4E, 0x20, 0x4E, 0x20, 0x03,
                                 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
  // The length is passed because the array contains zero bytes; a string built from the pointer
  // alone would end at the first one.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Only the texinfo name and the segment count vary, so a case can break one of them and leave the
// rest of the block valid.
std::string knot(const std::string& texinfo, const std::string& segments) {
  return demo::block({{"classname", "TorusKnot"}, {"filename", texinfo}, {"segments", segments}, {"sides", "8"},
                      {"radius1", "10"}, {"radius2", "2"}});
}

// These are macros and not constants because they are joined to the string literals beside them at
// compile time.
#define NO_CAMERA "add a camera to the scene in the modeller (the Blender add-on writes one); --preview shows the scene without one"
#define NO_MATERIAL "give the objects a material in the modeller; --preview shows the scene without one"

// Each case damages one thing in a working show and gives the complete standard error expected, so
// an extra line fails as surely as a wrong one. Cases run with --check unless they name their own
// arguments, as the export case does.
TEST_F(ShowMessagesTest, EachMessageIsFollowedByItsFileLineAndKey) {
  struct Case {
    const char* what;
    std::function<void()> breakShow;
    std::string error;
    std::vector<std::string> args = {"--check"};
  } cases[] = {
      {"a camera the scene lacks", [] { writeScript("", "\"cameraname\" \"<Nobody>\"\n"); },
       "ERROR: Null pointer !\nred.script, line 7: key \"cameraname\": the scene has no camera \"Nobody\"\n"},
      {"a value without its >",
       [] {
         writeScript("{\n\"classname\" \"<ShadowParas>\"\n\"DepthSlopeScale\" \"<1>\"\n\"DepthSlopeBias\" \"<1>\"\n"
                     "\"AlphaBias\" \"<0.5\"\n\"EmiterNearPlane\" \"<10>\"\n}\n");
       },
       "ERROR:  Parser::Syntax error ! -- line 623 \nred.script, line 12: key \"AlphaBias\"\n"},
      {"a misspelt layout name", [] { demo::writeFile("timeline.mx", "# one layout\n800 0 rde.txt\n"); },
       "ERROR:  Parser::Cannot open file ! -- line 1074 \nrde.txt, named in timeline.mx, line 2: cannot be opened\n"},
      {"a misspelt script name", [] { demo::writeFile("red.txt", demo::block({{"MainLayer", "red.scirpt"}})); },
       "ERROR:  Parser::Cannot open file ! -- line 1074 \nred.scirpt, named in red.txt, line 2 (key \"MainLayer\"): "
       "cannot be opened\n"},
      {"a blank line in the timeline", [] { demo::writeFile("timeline.mx", "# one layout\n\n800 0 red.txt\n"); },
       "ERROR: Format error !\ntimeline.mx, line 2: a blank line (a comment line starts with #)\n"},
      {"no frame loop",
       [] { demo::writeFile("red.script", "{\n\"classname\" \"<engine>\"\n\"filename\" \"<scene.3ds>\"\n}\n"); },
       "ERROR: Bad value !\nred.script, line 1: the block has no key \"frameloop\" (a number of frames above 1)\n"},
      {"a knot of 2000 segments",
       [] {
         demo::writeSolidTexinfo("knot.tex", "knot.bmp", 0x00FF00);
         writeScript(knot("knot.tex", "2000"));
       },
       "ERROR: Bad value !\nred.script, line 8: block \"TorusKnot\"\n"},
      {"a missing frame list",
       [] {
         // The texinfo names fire.ani, and the remove below makes sure that no such file is there.
         // The knot keeps 100 segments, a count that passes in the test further down, so only the
         // missing list can be at fault.
         demo::writeSolidTexinfo("knot.tex", "fire.ani", 0x00FF00);
         std::remove("fire.ani");
         writeScript(knot("knot.tex", "100"));
       },
       "ERROR: Internal error !\nfire.ani, named in red.script, line 8 (block \"TorusKnot\"): the frame list cannot be "
       "opened\n"},
      {"a scene without cameras", [] { fs::copy_file(kModels + "fels.3ds", "scene.3ds", fs::copy_options::overwrite_existing); },
       "ERROR: PLAYER_3DS::Scene have no cameras !\nscene.3ds, named in red.script, line 1 (block \"engine\"): " NO_CAMERA
       "\n"},
      {"a scene without materials",
       [] { fs::copy_file(kModels + "RotatingCube.3DS", "scene.3ds", fs::copy_options::overwrite_existing); },
       "ERROR: PLAYER_3DS::Scene have no materials !\nscene.3ds, named in red.script, line 1 (block \"engine\"): "
       NO_MATERIAL "\n"},
      {"a loader picture too large to load", [] { writeWholeFile("DATA/LOADER.JPG", hugeJpeg()); },
       "ERROR: Texture (DATA/LOADER.JPG)() preload error ![base]\nDATA/LOADER.JPG: a JPEG picture of 20000x20000: the "
       "sides must be 1 to 16384\n"},
      {"a damaged scene in an export", [] { writeWholeFile("scene.3ds", "MM not a scene"); },
       "ERROR: PLAYER_3DS::Error in 3ds loader !\nscene.3ds, named in red.script, line 1 (block \"engine\"): bad chunk "
       "0x4D4D at offset 0: chunk length beyond its parent\n",
       {"--export", "out/", "--frames", "1", "--size", "64x48"}},
  };
  // All cases share one scratch folder, so the files of the working show are written again before
  // each one. Without that, damage from an earlier case, such as the copied scene or the changed
  // timeline, would decide the next message.
  for (const Case& c : cases) {
    ShowMessagesTest::writeScript("");
    demo::writeScene("scene.3ds");
    demo::writeShowBasics();
    demo::writeFile("red.txt", demo::block({{"MainLayer", "red.script"}}));
    demo::writeFile("timeline.mx", "# one layout\n800 0 red.txt\n");
    c.breakShow();
    const ProgramRun run = runVexmont(c.args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, c.error) << c.what;
    // The log holds the same two lines.
    const std::string message = c.error.substr(std::string("ERROR: ").size(), c.error.size() - 8);
    // "ERROR: " is 7 characters long, so a length of size minus 8 also leaves out the final
    // newline. The log puts " : " before the message and a space after it.
    EXPECT_NE(readWholeFile("program.log").find(" : " + message + " "), std::string::npos) << c.what;
  }
}

// A key no block reads is most likely misspelt: --check names it and where
// it stands, and passes.
TEST_F(ShowMessagesTest, CheckWarnsOfKeysNoBlockReads) {
  demo::writeSolidTexinfo("knot.tex", "knot.bmp", 0x00FF00);
  writeScript(demo::block({{"classname", "TorusKnot"}, {"filename", "knot.tex"}, {"segments", "100"}, {"sides", "8"},
                           {"radius1", "10"}, {"curvep", "3"}, {"radius2", "2"}}),
              "\"cameraname\" \"<Camera01>\" // \"commented\" \"<1>\"\n");
  demo::writeFile("red.txt", demo::block({{"MainLayer", "red.script"}, {"NumOfLayer", "1"}}));
  const ProgramRun run = runVexmont({"--check"});
  // Warnings alone must not fail the check, so the status stays 0 although standard error has
  // text.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "vexmont: warning: red.txt, line 3: key \"NumOfLayer\" is not read by the block \"layout\" (misspelt?)\n"
            "vexmont: warning: red.script, line 15: key \"curvep\" is not read by the block \"TorusKnot\" "
            "(misspelt?)\n");
  EXPECT_NE(run.out.find("timeline.mx: 1 layouts"), std::string::npos);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- WARNING: red.script, line 15: key \"curvep\""),
            std::string::npos);
  // A run plays on and says so in its log only.
  const ProgramRun played = runVexmont({"--headless", "--frames", "2"});
  EXPECT_EQ(played.status, 0) << played.err;
  // The same misspelt keys are still in place, so the silence here comes from the way of running
  // and not from a repaired show.
  EXPECT_EQ(played.err, "");
}

}  // namespace
