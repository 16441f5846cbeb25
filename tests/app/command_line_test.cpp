// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vexmont");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, NoOptionsAsksThroughTheDialog) {
  const CommandLine cl = parse({});
  EXPECT_EQ(cl.action, CommandLine::Action::Run);
  EXPECT_TRUE(cl.showDialog);
  EXPECT_EQ(cl.settings.forceVideoMode, 1);
}

TEST(CommandLineTest, DialogOptionsSetTheirSettingAndSkipTheDialog) {
  const CommandLine cl = parse({"--mode", "800x600", "--bpp", "16", "--depth", "16", "--shadow-size", "64",
                                "--shadow16", "--s3tc", "--cull", "--windowed", "--no-renormalize",
                                "--brightness", "35"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_FALSE(cl.showDialog);
  EXPECT_EQ(cl.settings.videoWidth, 800);
  EXPECT_EQ(cl.settings.videoHeight, 600);
  EXPECT_EQ(cl.settings.colorBits, 16);
  EXPECT_EQ(cl.settings.depthBits, 16);
  EXPECT_EQ(cl.settings.shadowMapSize, 64);
  EXPECT_EQ(cl.settings.shadowMaps16Bit, 1);
  EXPECT_EQ(cl.settings.useS3TC, 1);
  EXPECT_EQ(cl.settings.backfaceCull, 1);
  EXPECT_EQ(cl.settings.forceVideoMode, 0);
  EXPECT_EQ(cl.settings.renormalizeNormals, 0);
  EXPECT_NEAR(cl.settings.brightness, 0.35f, 1e-6);
}

TEST(CommandLineTest, RunOptions) {
  const CommandLine cl = parse({"-C", "demo", "--headless", "--frames", "5", "--fixed-step", "--shot",
                                "0:a.png", "--shot", "12.5:b.png"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.directory, "demo");
  EXPECT_TRUE(cl.run.headless);
  EXPECT_FALSE(cl.showDialog);
  EXPECT_EQ(cl.settings.forceVideoMode, 0);  // headless implies a window
  EXPECT_TRUE(cl.run.silent);                 // and no sound device
  EXPECT_FALSE(parse({}).run.silent);
  EXPECT_TRUE(parse({"--silent"}).run.silent);
  EXPECT_EQ(cl.run.maxFrames, 5);
  EXPECT_TRUE(cl.run.fixedStep);
  ASSERT_EQ(cl.run.shotCount, 2);
  EXPECT_FLOAT_EQ(cl.run.shots[1].frame, 12.5f);
  EXPECT_STREQ(cl.run.shots[1].file, "b.png");
  EXPECT_TRUE(parse({"--defaults"}).showDialog == false);
  EXPECT_EQ(parse({"--dir", "x"}).directory, "x");
  EXPECT_EQ(parse({}).run.memoryLogEvery, 0);
  EXPECT_EQ(parse({"--memory-log", "500"}).run.memoryLogEvery, 500);
  EXPECT_FALSE(parse({}).run.stats);
  EXPECT_TRUE(parse({"--stats"}).run.stats);
}

TEST(CommandLineTest, ModesOfTheDialogSwitchOtherSizesPlayInAWindowAndDesktopTakesTheDisplaysOwn) {
  const struct {
    std::vector<const char*> args;
    int width, height, forceVideoMode, desktopSize;
  } cases[] = {
      {{"--mode", "640x480"}, 640, 480, 1, 0},
      {{"--mode", "1280x720"}, 1280, 720, 0, 0},
      {{"--mode", "640x400"}, 640, 400, 0, 0},
      // The size comes from the display once it is known.
      {{"--mode", "desktop"}, 1024, 768, 1, 1},
      {{"--mode", "desktop", "--windowed"}, 1024, 768, 0, 1},
      {{"--mode", "desktop", "--mode", "800x600"}, 800, 600, 1, 0},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    ASSERT_EQ(cl.action, CommandLine::Action::Run) << c.args[1] << ": " << cl.error;
    EXPECT_FALSE(cl.showDialog);
    EXPECT_EQ(cl.settings.videoWidth, c.width) << c.args[1];
    EXPECT_EQ(cl.settings.videoHeight, c.height) << c.args[1];
    EXPECT_EQ(cl.settings.forceVideoMode, c.forceVideoMode) << c.args[1];
    EXPECT_EQ(cl.settings.desktopSize, c.desktopSize) << c.args[1];
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::Help);
  EXPECT_EQ(parse({"--frames", "3", "--version"}).action, CommandLine::Action::Version);
}

TEST(CommandLineTest, BadOptionsAndValuesAreErrors) {
  const std::vector<std::vector<const char*>> bad = {
      {"--nope"},         {"--mode", "15x400"},   {"--mode", "640x480x"}, {"--bpp", "24"},
      {"--mode", "Desktop"}, {"--mode", "640x"},
      {"--depth", "32"},  {"--shadow-size", "100"}, {"--brightness", "101"}, {"--brightness", "-1"},
      {"--brightness"},   {"--frames", "-2"},     {"--frames", "ten"},     {"--shot", "5"},
      {"--shot", ":a.png"}, {"--shot", "x:a.png"}, {"--shot", "3:"},       {"-C"},
      {"--memory-log", "0"}, {"--memory-log"},
  };
  for (const auto& args : bad) {
    const CommandLine cl = parse(args);
    EXPECT_EQ(cl.action, CommandLine::Action::Error) << args[0];
    EXPECT_FALSE(cl.error.empty());
    EXPECT_EQ(cl.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineTest, AnExportRunsOffscreenWithOneFixedStepPerVideoFrame) {
  CommandLine cl = parse({"--export", "out/show.mkv", "--size", "1920x1080", "--fps", "60", "--duration", "2.5",
                          "--crf", "30"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.exporting.target, "out/show.mkv");
  EXPECT_EQ(cl.exporting.width, 1920);
  EXPECT_EQ(cl.exporting.height, 1080);
  EXPECT_EQ(cl.exporting.quality, 30);
  EXPECT_EQ(cl.run.maxFrames, 150);
  EXPECT_TRUE(cl.run.headless);
  EXPECT_TRUE(cl.run.silent);
  EXPECT_TRUE(cl.run.fixedStep);
  EXPECT_DOUBLE_EQ(cl.run.fixedStepFrames, 33.0 / 60.0);
  EXPECT_TRUE(cl.run.hidePointer);
  EXPECT_FALSE(cl.showDialog);
  cl = parse({"--export", "frames/"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.exporting.width, 1280);
  EXPECT_EQ(cl.exporting.height, 720);
  EXPECT_EQ(cl.exporting.framesPerSecond, 60);
  EXPECT_EQ(cl.run.maxFrames, -1) << "the show's own end";
  EXPECT_EQ(parse({"--export", "s.mp4", "--frames", "12"}).run.maxFrames, 12);
}

// The line a user sees for mistakes that once crashed the parser (a camera
// without a preview ran the error path into endless recursion) or that
// hid behind a vague "bad value".
TEST(CommandLineTest, ErrorsSayWhatWasWrong) {
  std::vector<std::string> seventeenShots;
  for (int i = 0; i <= kMaxShots; ++i) seventeenShots.push_back(std::to_string(i) + ":s.png");
  std::vector<const char*> tooManyShots;
  for (const std::string& s : seventeenShots) {
    tooManyShots.push_back("--shot");
    tooManyShots.push_back(s.c_str());
  }
  const struct {
    std::vector<const char*> args;
    std::string error;
  } cases[] = {
      {{"--camera", "Cam"}, "--camera needs --preview"},
      {{"--camera", "Cam", "--frames", "3"}, "--camera needs --preview"},
      {{"--camera", "Cam", "--nope"}, "unknown option --nope (see --help)"},
      {{"--nope", "--camera", "Cam"}, "unknown option --nope (see --help)"},
      {{"--camera", "Cam", "--mode", "1x1"}, "bad value for --mode: '1x1'"},
      {tooManyShots, "at most 16 --shot options"},
      {{"--size", "640x360"}, "--size needs --export"},
      {{"--fps", "30", "--crf", "18"}, "--crf needs --export"},
      {{"--export", "show.avi"}, "--export show.avi: the name must end in .mp4, .mkv or / (a folder of frames)"},
      {{"--export", "show"}, "--export show: the name must end in .mp4, .mkv or / (a folder of frames)"},
      {{"--export", "s.mp4", "--size", "8x8"}, "bad value for --size: '8x8'"},
      {{"--export", "s.mp4", "--size", "1280x"}, "bad value for --size: '1280x'"},
      {{"--export", "s.mp4", "--fps", "5"}, "bad value for --fps: '5'"},
      {{"--export", "s.mp4", "--crf", "52"}, "bad value for --crf: '52'"},
      {{"--export", "s.mp4", "--duration", "0"}, "bad value for --duration: '0'"},
      {{"--export", "s.mp4", "--duration", "2", "--frames", "9"}, "give --duration or --frames, not both"},
      {{"--export", "s.mp4", "--preview", "a.3ds"}, "--export plays the show; it cannot be used with --preview"},
      {{"--export", "s.mp4", "--check"}, "--export cannot be used with --check"},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.action, CommandLine::Action::Error) << c.error;
    EXPECT_EQ(cl.error, c.error);
  }
  EXPECT_EQ(parse({"--preview", "s.3ds", "--camera", "Cam"}).action, CommandLine::Action::Run);
  std::vector<const char*> sixteenShots(tooManyShots.begin(), tooManyShots.end() - 2);
  EXPECT_EQ(parse(sixteenShots).run.shotCount, kMaxShots);
}

}  // namespace
