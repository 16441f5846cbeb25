// SPDX-License-Identifier: GPL-2.0-or-later
// Whole exports of small shows: the file holds the show's pictures and
// music, at the size and rate asked, ends where the show ends, repeats
// exactly, and fails with one clear line and nothing left behind.
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "support/demo_folder.h"
#include "support/test_support.h"
#include "support/video_probe.h"

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Whether a scratch file or folder of an export is left in the current
// folder.
bool scratchLeft() {
  DIR* folder = opendir(".");
  bool found = false;
  while (const dirent* entry = readdir(folder)) found = found || std::strstr(entry->d_name, ".partial") != nullptr;
  closedir(folder);
  return found;
}

// A PNG as RGB rows, top first.
std::vector<uint8_t> pngAsRgb(const std::string& path) {
  Picture p;
  bool alpha = false;
  std::vector<uint8_t> rgb;
  if (!readPng(path.c_str(), &p, &alpha)) return rgb;
  const auto* rgba = static_cast<const unsigned char*>(p.pixels);
  for (int i = 0; i < p.width * p.height; ++i)
    for (int c = 0; c < 3; ++c) rgb.push_back(rgba[4 * i + c]);
  freePicture(&p);
  return rgb;
}

double loudness(const std::vector<float>& sound) {
  double sum = 0.0;
  for (float s : sound) sum += std::fabs(s);
  return sound.empty() ? 0.0 : sum / static_cast<double>(sound.size());
}

class ExportRunTest : public ::testing::Test {
 protected:
  // The box show; the loader and logo are gone by frame 800.
  ExportRunTest() {
    demo::writeMinimalShow("0 0 1");
    demo::writeFile("timeline.mx", "# one layout\n2000 0 layout.txt\n");
  }
  ScratchDir dir;
};

TEST_F(ExportRunTest, AVideoFileHoldsTheShowsPicturesAndMusicAtTheRateAsked) {
  const ProgramRun run = runVexmont(
      {"--export", "show.mp4", "--size", "320x240", "--fps", "30", "--duration", "2", "--start", "800"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("frame 60/60 (100%), 2.0 s of video"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("exported 60 frames (2.0 s of video)"), std::string::npos) << run.err;
  EXPECT_FALSE(scratchLeft());
  const VideoProbe video = probeVideo("show.mp4");
  ASSERT_TRUE(video.opened) << video.error;
  EXPECT_EQ(video.videoStreams, 1);
  EXPECT_EQ(video.videoCodec, "h264");
  EXPECT_EQ(video.width, 320);
  EXPECT_EQ(video.height, 240);
  EXPECT_NEAR(video.framesPerSecond, 30.0, 0.01);
  ASSERT_EQ(video.pictures.size(), 60u);
  EXPECT_EQ(video.videoStart, 0.0);
  EXPECT_EQ(video.firstPictureTime, 0.0);
  EXPECT_EQ(video.soundStart, 0.0);
  EXPECT_EQ(video.soundStreams, 1);
  EXPECT_EQ(video.soundCodec, "aac");
  EXPECT_EQ(video.soundRate, 48000);
  EXPECT_NEAR(static_cast<double>(video.sound.size()) / 2 / 48000, 2.0, 2048.0 / 48000);
  EXPECT_GT(loudness(video.sound), 0.01) << "the tunes are heard";
  // Video frame 30 shows show frame 800 + 30 * 33 / 30 = 833: a shot of it
  // from a live run looks the same within the codec's error.
  const ProgramRun live = runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "800",
                                      "--shot", "833:live.png", "--frames", "40"});
  ASSERT_EQ(live.status, 0) << live.err;
  const std::vector<uint8_t> shot = pngAsRgb("live.png");
  EXPECT_LT(meanDifference(video.pictures[30], shot), 3.0);
  EXPECT_GT(meanDifference(video.pictures[30], std::vector<uint8_t>(shot.size(), 0)), 20.0) << "not a black frame";
}

TEST_F(ExportRunTest, TwoExportsOfTheSameShowAreTheSame) {
  for (const char* name : {"a.mkv", "b.mkv"}) {
    const ProgramRun run =
        runVexmont({"--export", name, "--size", "160x120", "--fps", "25", "--frames", "25", "--start", "800"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const VideoProbe a = probeVideo("a.mkv"), b = probeVideo("b.mkv");
  ASSERT_EQ(a.pictures.size(), 25u);
  ASSERT_EQ(b.pictures.size(), 25u);
  for (size_t k = 0; k < a.pictures.size(); ++k) EXPECT_EQ(a.pictures[k], b.pictures[k]) << "frame " << k;
  EXPECT_EQ(a.sound, b.sound);
  EXPECT_GT(loudness(a.sound), 0.01);
}

TEST_F(ExportRunTest, AFolderExportHoldsOnePicturePerFrameAndTheMusic) {
  const ProgramRun run =
      runVexmont({"--export", "frames/", "--size", "64x48", "--fps", "25", "--frames", "5", "--start", "800"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int k = 0; k < 5; ++k) {
    const std::string name = "frames/frame-00000" + std::to_string(k) + ".png";
    EXPECT_EQ(pngAsRgb(name).size(), 64u * 48 * 3) << name;
  }
  EXPECT_FALSE(exists("frames/frame-000005.png"));
  const std::string wav = readWholeFile("frames/music.wav");
  EXPECT_EQ(wav.size(), 44u + 5 * 1920 * 4) << "a 25th of a second per frame at 48 kHz, 16-bit stereo";
  // The RIFF and data sizes a strict reader goes by, and the music decoded.
  auto u32 = [&wav](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav.at(at + i));
    return v;
  };
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(40), wav.size() - 44);
  const VideoProbe music = probeVideo("frames/music.wav");
  ASSERT_TRUE(music.opened) << music.error;
  EXPECT_EQ(music.soundRate, 48000);
  EXPECT_EQ(music.soundChannels, 2);
  EXPECT_EQ(music.sound.size(), 5u * 1920 * 2);
  EXPECT_GT(loudness(music.sound), 0.01) << "the tunes are heard";
}

// --memory-log counts the exported frames as a live run counts its own.
TEST_F(ExportRunTest, AnExportLogsItsMemoryWhenAsked) {
  const ProgramRun run = runVexmont(
      {"--export", "frames/", "--size", "64x48", "--frames", "4", "--start", "800", "--memory-log", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string log = readWholeFile("program.log");
  for (const char* frame : {"2", "4"})
    EXPECT_NE(log.find(std::string("\n PROGRAM: -- Memory at frame ") + frame + ": resident "), std::string::npos)
        << frame;
  EXPECT_EQ(log.find("Memory at frame 3:"), std::string::npos);
}

TEST_F(ExportRunTest, TheExportEndsWhereTheShowEnds) {
  const struct {
    const char* timeline;
    size_t pictures;
  } cases[] = {
      // The end line ends the show at 830 (where the line before it ends):
      // show frames 800, 801.1 .. 829.7 are shown.
      {"830 0 layout.txt\n831 0 <END>\n", 28},
      // No end line: one pass, up to the end of the last segment (850).
      {"850 0 layout.txt\n", 47},
  };
  for (const auto& c : cases) {
    demo::writeFile("timeline.mx", c.timeline);
    const ProgramRun run =
        runVexmont({"--export", "end.mkv", "--size", "64x48", "--fps", "30", "--start", "800"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(probeVideo("end.mkv").pictures.size(), c.pictures) << c.timeline;
  }
}

// The shows are made for 4:3: a 16:9 picture shows more to the sides at
// the same scale, instead of stretching the box.
TEST_F(ExportRunTest, AWidePictureShowsMoreToTheSidesWithoutStretching) {
  auto boxWidth = [](const std::string& folder, int width, int height) {
    const std::vector<uint8_t> rgb = pngAsRgb(folder + "/frame-000000.png");
    const int row = height / 2;
    int count = 0;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(row) * width + x) * 3];
      if (!(p[0] < 40 && p[1] < 40 && p[2] > 200)) ++count;  // not the blue clear colour
    }
    return count;
  };
  ASSERT_EQ(runVexmont({"--export", "narrow/", "--size", "320x240", "--frames", "1", "--start", "800"}).status, 0);
  ASSERT_EQ(runVexmont({"--export", "wide/", "--size", "428x240", "--frames", "1", "--start", "800"}).status, 0);
  const int narrow = boxWidth("narrow", 320, 240), wide = boxWidth("wide", 428, 240);
  EXPECT_GT(narrow, 20) << "the box is in the picture";
  EXPECT_NEAR(wide, narrow, 2) << "the same box at the same height has the same width";
}

// A video has no mouse, nor has a headless run: the overlay's pointer, at
// the top-left once the corner buttons are up, is left out of both.
TEST_F(ExportRunTest, AnExportDrawsNoMousePointer) {
  ASSERT_EQ(runVexmont({"--export", "late/", "--size", "320x240", "--frames", "1", "--start", "1800"}).status, 0);
  ASSERT_EQ(runVexmont({"--headless", "--mode", "320x240", "--fixed-step", "--start", "1800", "--frames", "2",
                        "--shot", "1800:live.png"})
                .status,
            0);
  const std::vector<uint8_t> exported = pngAsRgb("late/frame-000000.png"), live = pngAsRgb("live.png");
  ASSERT_EQ(exported.size(), live.size());
  const size_t corner = (2 * 320 + 2) * 3;  // inside the pointer's picture
  EXPECT_EQ(live[corner + 2], 255) << "the headless run shows the clear colour there, not the tests' grey pointer";
  EXPECT_EQ(exported[corner + 2], 255) << "the export shows the clear colour there";
  const size_t button = (2 * 320 + 315) * 3;  // the exit button, top-right
  EXPECT_EQ(exported[button], live[button]) << "the corner buttons stay";
}

TEST_F(ExportRunTest, FailuresSayWhyWithTheirStatusAndLeaveNothing) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string error;  // the start of the last line of standard error
    const char* left;   // must not exist afterwards
  } cases[] = {
      {{"--export", "show.avi"}, 2, "vexmont: --export show.avi: the name must end in .mp4, .mkv or /", "show.avi"},
      {{"--export", "s.mp4", "--size", "10x10"}, 2, "vexmont: bad value for --size: '10x10'", "s.mp4"},
      {{"--export", "s.mp4", "--size", "60000x16"}, 2, "vexmont: cannot export at 60000x16: the size is larger than",
       "s.mp4"},
      {{"--export", "s.mp4", "--size", "4294967616x240"}, 2, "vexmont: bad value for --size: '4294967616x240'", "s.mp4"},
      // Asked before anything is loaded or drawn (status 2): once, the
      // show was loaded and a picture of 1 GB made first.
      {{"--export", "s.mp4", "--size", "16384x16384", "--frames", "2"}, 2,
       "vexmont: the H.264 encoder refused 16384x16384 at 60 frames per second", "s.mp4"},
      {{"--export", "s.mp4", "--frames", "0"}, 2, "vexmont: nothing to export: --frames 0", "s.mp4"},
      {{"--export", "odd.mp4", "--size", "321x240", "--frames", "2"}, 1,
       "vexmont: cannot encode " + dir.path() + "/odd.mp4: H.264 needs an even width and height, not 321x240",
       "odd.mp4"},
      {{"--export", "missing/s.mkv", "--frames", "2"}, 1,
       "vexmont: cannot write " + dir.path() + "/missing/s.mkv: No such file or directory", "missing"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--start", "800"});
    const ProgramRun run = runVexmont(args);
    EXPECT_EQ(run.status, c.status) << c.error << "\n" << run.err;
    EXPECT_EQ(run.err.find(c.error), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_FALSE(exists(c.left)) << c.left;
    EXPECT_FALSE(scratchLeft()) << c.left;
  }
}

// A start at or past the show's end has nothing to export: refused as a
// mistake in the command (status 2), not written as an empty video.
TEST_F(ExportRunTest, AStartPastTheShowsEndIsRefused) {
  const struct {
    std::vector<std::string> args;
    std::string start;
  } cases[] = {
      {{"--start", "100000000"}, "100000000"},
      {{"--start", "100000000", "--frames", "5"}, "100000000"},
      {{"--start", "2001", "--duration", "1"}, "2001"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--export", "late.mkv", "--size", "64x48"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = runVexmont(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "vexmont: nothing to export: the show ends at frame 2001, before the start frame " + c.start +
                           "\n");
    EXPECT_FALSE(exists("late.mkv"));
  }
}

}  // namespace

namespace {

// The sample show's stage layout has metaballs that swell with the music.
// With the music mixed in real time, two fixed-step runs read different
// levels and their pictures differ; with the music following the frames
// they are the same.
TEST(FixedStepRunTest, TwoRunsWithMusicDrivenMetaballsGiveTheSamePictures) {
  ScratchDir dir;
  ASSERT_EQ(std::system((std::string(DEMOGEN_BINARY) + " show >/dev/null").c_str()), 0);
  std::vector<std::vector<uint8_t>> shots;
  for (const char* shot : {"3130:a.png", "3130:b.png"}) {
    const ProgramRun run = runVexmont({"-C", "show", "--headless", "--mode", "320x240", "--fixed-step", "--start",
                                       "3100", "--frames", "40", "--shot", shot});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::vector<uint8_t> a = pngAsRgb("a.png"), b = pngAsRgb("b.png");  // in the starting folder
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

}  // namespace
