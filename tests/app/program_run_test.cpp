// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the program, headless, each in a fresh folder.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

// Runs the whole program with various command lines and judges it from outside, by exit status,
// captured output, program.log and the pictures it wrote. The fixture lays out a minimal show in a
// scratch folder, a test may rewrite some of its files, and runVexmont then starts the program on
// them. The log is appended to, so runs in the same folder leave their entries in one text. Small
// helpers turn raw picture bytes and log text into values that can be asserted on.
struct PngSize {
  int width = 0, height = 0;
};

PngSize pngSize(const std::string& path) {
  const std::string data = readWholeFile(path);
  // A PNG has its 8-byte signature, then the first chunk's length and type, then width at byte 16
  // and height at byte 20, so 24 bytes are enough. Anything shorter or without the signature, such
  // as the empty text of an absent picture, gives 0 by 0.
  if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
  // PNG numbers are big-endian: bytes 0, 0, 4, 0 give 4 << 8 = 1024. The casts matter because a
  // plain char may be signed, and a byte from 0x80 up would then spread its sign bits over the
  // higher bytes.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(data[at]) << 24) | (static_cast<unsigned char>(data[at + 1]) << 16) |
           (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
  };
  return PngSize{static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

// True when every needle occurs in `text`, each after the one before.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& needles) {
  size_t at = 0;
  for (const std::string& needle : needles) {
    const size_t found = text.find(needle, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing or out of order: " << needle;
    // The search goes on behind the match, so a needle listed twice must really occur twice, as
    // the "Memory wasted" line must in the start-up test.
    at = found + needle.size();
  }
  return ::testing::AssertionSuccess();
}

class ProgramRunTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the scratch folder already exists when the show is
  // written, although dir is declared below.
  ProgramRunTest() { demo::writeMinimalShow(); }
  ScratchDir dir;
  std::string log() const { return readWholeFile("program.log"); }
};

TEST_F(ProgramRunTest, HeadlessRunLogsStartUpAndACleanShutdown) {
  const ProgramRun run = runVexmont({"--headless", "--frames", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = log();
  EXPECT_TRUE(inOrder(text, {"BEG LOGIN AT", "[pixelformatdesctiptor printout]", "cDepthBits   = 24 ",
                             "cStencilBits = 8 ", "[pixelformatdesctiptor end]", "GL_RENDERER: ", "GL_VENDOR: ",
                             "GL_VERSION: ", "HARDWARE EXTENSIONS : \n\nGL_", "\nGL_EXT_texture_env_combine\n",
                             "\n Memory wasted (excluded OpenGL textures memory and static tables) [",
                             "\n Memory wasted (excluded OpenGL textures memory and static tables) [",
                             "\n PROGRAM: -- DEBUG: Alloc Raport: \n PROGRAM: -- DEBUG: End of alloc raport.",
                             "\n Program finished normaly !"}));
  EXPECT_EQ(text.find("still allocated"), std::string::npos);
  const std::string last = "\n Program finished normaly !";
  // The last match must end exactly where the text ends, so nothing may be logged after the
  // closing line.
  EXPECT_EQ(text.rfind(last), text.size() - last.size());
  EXPECT_EQ(text.find("glError"), std::string::npos);
}

TEST_F(ProgramRunTest, ShotIsAPictureOfTheChosenMode) {
  for (const char* mode : {"640x480", "320x240"}) {
    const ProgramRun run = runVexmont({"--headless", "--mode", mode, "--frames", "3", "--shot", "0:a.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Both modes write a.png, so the second turn passes only if its run replaced the first
    // picture.
    const PngSize size = pngSize("a.png");
    EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height), mode);
  }
}

// The red, green and blue of one pixel of a PNG (row 0 at the top), or
// -1s when it cannot be read.
struct PngPixel {
  int r = -1, g = -1, b = -1;
};
PngPixel pngPixel(const std::string& path, int x, int y) {
  Picture picture;
  bool hasAlpha = false;
  PngPixel pixel;
  if (readPng(path.c_str(), &picture, &hasAlpha) == 1 && x < picture.width && y < picture.height) {
    const auto* p = static_cast<const unsigned char*>(picture.pixels) + (static_cast<size_t>(y) * picture.width + x) * 4;
    pixel = PngPixel{p[0], p[1], p[2]};
  }
  freePicture(&picture);
  return pixel;
}

TEST_F(ProgramRunTest, HeadlessPicturesShowNoMousePointer) {
  // From the interactive layer on, a pointer would stand at the top-left
  // (the mouse never moved): a grey square over the blue scene.
  const ProgramRun run =
      runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "1760", "--frames", "3", "--shot", "1761:p.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int at : {1, 4}) {
    const PngPixel pixel = pngPixel("p.png", at, at);
    EXPECT_EQ(pixel.r, 0) << at;
    EXPECT_EQ(pixel.g, 0) << at;
    EXPECT_EQ(pixel.b, 255) << at;
  }
}

// The loader is made for the 4:3 frame: a wide frame shows it in its shape
// between black bars at the sides, a tall one between bars above and below,
// while the loader is alone and while it fades into the logo. (--mode with
// another size plays in a window, here the offscreen one.)
TEST_F(ProgramRunTest, LoaderKeepsItsShapeInWideAndTallFrames) {
  const struct {
    const char* mode;
    int width, height;
    int barX, barY;  // a pixel in a bar
  } cases[] = {{"640x360", 640, 360, 70, 180}, {"320x400", 320, 400, 160, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProgramRun run = runVexmont({"--headless", "--mode", c.mode, "--fixed-step", "--start", "440", "--frames",
                                       "61", "--shot", "440:alone.png", "--shot", "500:fading.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* shot : {"alone.png", "fading.png"}) {
      SCOPED_TRACE(shot);
      ASSERT_EQ(pngSize(shot).width, c.width);
      const PngPixel middle = pngPixel(shot, c.width / 2, c.height / 2);
      EXPECT_GT(middle.r, 20) << "the loader in the middle";
    }
    const PngPixel bar = pngPixel("alone.png", c.barX, c.barY);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "black bars beside the loader alone";
    // Fading, the bars let as much of the blue scene through as the
    // picture does, and nothing of the logo.
    const PngPixel faded = pngPixel("fading.png", c.barX, c.barY);
    EXPECT_EQ(faded.r + faded.g, 0);
    EXPECT_GT(faded.b, 40);
    EXPECT_LT(faded.b, 130);
  }
}

// A window larger than the display it opens on (the offscreen one says
// 1024x768) is drawn to its edges, not only where the display reached.
TEST_F(ProgramRunTest, AModeLargerThanTheDisplayIsDrawnToItsEdges) {
  const ProgramRun run =
      runVexmont({"--headless", "--mode", "1280x720", "--fixed-step", "--start", "800", "--frames", "2", "--shot",
                  "800:wide.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(pngSize("wide.png").width, 1280);
  const PngPixel left = pngPixel("wide.png", 8, 360), right = pngPixel("wide.png", 1272, 360);
  EXPECT_GT(left.b, 100) << "the blue scene";
  EXPECT_EQ(right.r, left.r);
  EXPECT_EQ(right.g, left.g);
  EXPECT_EQ(right.b, left.b) << "the right edge as the left";
}

TEST_F(ProgramRunTest, FixedStepShotsAreTakenAtTheirFrameOrNotAtAll) {
  const ProgramRun run = runVexmont(
      {"--headless", "--fixed-step", "--frames", "3", "--shot", "2:late.png", "--shot", "3:never.png"});
  // Frames 0, 1 and 2 are rendered: frame 3 never comes, and the run says so.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vexmont: no picture for never.png: the run ended before frame 3\n");
  // No --mode is given here, so the picture has the default width.
  EXPECT_EQ(pngSize("late.png").width, 1024);
  EXPECT_EQ(readWholeFile("never.png"), "");
}

// --stats: one row per layout shown and one for the whole run, with figures
// that hang together (their values depend on the machine), and the same
// table in the log.
TEST_F(ProgramRunTest, StatsTableHasARowPerLayoutAndTheWholeRun) {
  demo::writeFile("second.txt", demo::block({{"MainLayer", "main.txt"}}));
  // The first number is the time at which a layout's stretch ends. With one time step per frame,
  // 50 frames cover times 0 to 49: layout.txt up to 30, second.txt for the rest, and unseen.txt
  // would only follow after 60.
  demo::writeFile("timeline.mx", "30 0 layout.txt\n60 0 second.txt\n90 0 unseen.txt\n");
  demo::writeFile("unseen.txt", demo::block({{"MainLayer", "main.txt"}}));
  const ProgramRun run = runVexmont({"--headless", "--fixed-step", "--frames", "50", "--stats"});
  ASSERT_EQ(run.status, 0) << run.err;
  struct Row {
    std::string name;
    int frames, over;
    double median, p95, p99, max, share, cpu;
  };
  std::vector<Row> rows;
  std::istringstream lines(run.out);
  double startup = -1.0;
  for (std::string line; std::getline(lines, line);) {
    // %63s stops at white space, so "whole run" has to become the single word "whole_run" or the
    // second word would land in the frame count and the row would be lost.
    if (line.compare(0, 9, "whole run") == 0) line.replace(5, 1, "_");
    char name[64];
    Row r;
    // Only a line that converts all nine fields is a row, which drops headings and other output.
    // The width 63 leaves room for the terminating null in name, and %% consumes the percent sign
    // printed after the share, without which the cpu figure would not be reached.
    if (std::sscanf(line.c_str(), "%63s %d %lf %lf %lf %lf %d %lf%% %lf", name, &r.frames, &r.median, &r.p95, &r.p99,
                    &r.max, &r.over, &r.share, &r.cpu) == 9) {
      r.name = name;
      rows.push_back(r);
    }
    // Other lines fail to match and leave startup alone, so it stays at -1 and fails the check
    // below if the start-up line was never printed.
    std::sscanf(line.c_str(), "Start-up: %lf s to the first frame", &startup);
  }
  // The layout never reached has no row.
  ASSERT_EQ(rows.size(), 3u) << run.out;
  EXPECT_EQ(rows[0].name, "layout.txt");
  EXPECT_EQ(rows[1].name, "second.txt");
  EXPECT_EQ(rows[2].name, "whole_run");
  EXPECT_EQ(rows[0].frames + rows[1].frames, 50);
  EXPECT_EQ(rows[2].frames, 50);
  EXPECT_NEAR(rows[0].frames, 31, 1);  // frames 0 to 30: the stretch's end belongs to it
  for (const Row& r : rows) {
    EXPECT_GT(r.median, 0.0) << r.name;
    EXPECT_LE(r.median, r.p95) << r.name;
    EXPECT_LE(r.p95, r.p99) << r.name;
    EXPECT_LE(r.p99, r.max) << r.name;
    EXPECT_GE(r.over, 0);
    EXPECT_LE(r.over, r.frames);
    EXPECT_GT(r.cpu, 0.0) << r.name;
  }
  EXPECT_GT(startup, 0.0);
  EXPECT_LT(startup, 60.0);
  const std::string logged = log();
  EXPECT_NE(logged.find("\n PROGRAM: -- Frame times in ms"), std::string::npos);
  EXPECT_NE(logged.find("\n PROGRAM: -- whole run "), std::string::npos);
  // Without the option the table is not printed.
  EXPECT_EQ(runVexmont({"--headless", "--frames", "3"}).out.find("Frame times"), std::string::npos);
}

TEST_F(ProgramRunTest, EachRunAppendsItsOwnHeader) {
  ASSERT_EQ(runVexmont({"--headless", "--frames", "1"}).status, 0);
  ASSERT_EQ(runVexmont({"--headless", "--frames", "1"}).status, 0);
  const std::string text = log();
  EXPECT_EQ(countOccurrences(text, "BEG LOGIN AT"), 2);
  // The closing line between the two headers shows that the first run had finished its log before
  // the second one added to it.
  EXPECT_TRUE(inOrder(text, {"BEG LOGIN AT", "Program finished normaly !", "BEG LOGIN AT",
                             "Program finished normaly !"}));
}

TEST_F(ProgramRunTest, DirectoryOptionMovesTheLog) {
  ASSERT_EQ(runVexmont({"-C", dir.path() + "/..", "--help"}).status, 0);
  // The program looks for the show relative to the folder given with -C, so the whole show is
  // copied there.
  std::system("mkdir -p sub && cp -r DATA flare msx scene.3ds main.txt layout.txt timeline.mx sub/");
  ASSERT_EQ(runVexmont({"-C", "sub", "--headless", "--frames", "1"}).status, 0);
  EXPECT_NE(readWholeFile("sub/program.log").find("Program finished normaly !"), std::string::npos);
  // An empty text here means that the folder was changed before the log was opened.
  EXPECT_EQ(readWholeFile("program.log"), "");
}

TEST_F(ProgramRunTest, FailedModeSwitchIsFatalWithStatusOne) {
  // The offscreen display cannot switch modes, so a full-screen run fails.
  // The classic line, then what the display offers and how to play anyway.
  const ProgramRun run = runVexmont({"--defaults", "--mode", "640x480", "--frames", "1"});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.err.rfind("ERROR: ChangeDisplaySettings failed !\nThe display cannot switch to 640x480", 0), 0u)
      << run.err;
  const std::string tail =
      ". --windowed plays in a window, --mode desktop full screen at the desktop's own size.\n";
  ASSERT_GT(run.err.size(), tail.size());
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
  EXPECT_EQ(countOccurrences(run.err, "\n"), 2);
  EXPECT_NE(run.out.find(" : ChangeDisplaySettings failed !\n"), std::string::npos);
  EXPECT_NE(log().find("\n PROGRAM: -- ERROR: at src/gfx/gldriver.cpp "), std::string::npos);
  EXPECT_EQ(log().find("Program finished normaly"), std::string::npos);
}

TEST_F(ProgramRunTest, OptionsThatCannotBeUsedEndWithStatusTwoAndOneLine) {
  // The first element spells out its type because nested braces alone give the loop nothing to
  // deduce from; the other lists then convert to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"--mode", "1x1"}, {"-C", "no-such-folder", "--headless"}}) {
    const ProgramRun run = runVexmont(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(countOccurrences(run.err, "\n"), 1) << run.err;
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(run.err.rfind("vexmont: ", 0), 0u) << run.err;
  }
  // Unusable options end the run before anything is logged.
  EXPECT_EQ(readWholeFile("program.log"), "");
}

TEST_F(ProgramRunTest, HelpAndVersion) {
  const ProgramRun help = runVexmont({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const ProgramRun version = runVexmont({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vexmont ", 0), 0u);
}

}  // namespace
