// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Hands the parser an argument list shaped like main's. The vector is taken by value, so the
// insert changes only this copy and a case table can be parsed from without harm. No null entry
// follows the last argument, unlike main's argv, so the parser has to go by the count. The
// pointers are borrowed: whatever strings the caller passes must outlive the call.
CommandLine parse(std::vector<const char*> args) {
  // Fills index 0, the program name's place, so that a case's first option sits at index 1.
  // parse({}) thus passes a count of 1, not 0.
  args.insert(args.begin(), "vexmont");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

// The baseline the other tests lean on: with nothing given the dialog is wanted and the video mode
// is switched, so a 0 in forceVideoMode elsewhere must come from an option.
TEST(CommandLineTest, NoOptionsAsksThroughTheDialog) {
  const CommandLine cl = parse({});
  EXPECT_EQ(cl.action, CommandLine::Action::Run);
  EXPECT_TRUE(cl.showDialog);
  EXPECT_EQ(cl.settings.forceVideoMode, 1);
}

TEST(CommandLineTest, DialogOptionsSetTheirSettingAndSkipTheDialog) {
  // 800x600 by itself leaves forceVideoMode at 1, so the 0 expected below is the work of
  // --windowed and not of the size.
  const CommandLine cl = parse({"--mode", "800x600", "--bpp", "16", "--depth", "16", "--shadow-size", "64",
                                "--shadow16", "--s3tc", "--cull", "--windowed", "--no-renormalize",
                                "--brightness", "35"});
  // ASSERT ends the test here if the line is refused, and prints the parser's own reason instead
  // of a row of failures about settings that were never filled in.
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
  // The option is a percentage and the setting a fraction: 35 becomes 0.35. The tolerance leaves
  // room for float rounding in that conversion.
  EXPECT_NEAR(cl.settings.brightness, 0.35f, 1e-6);
}

// Options about how the program runs, as opposed to what the dialog sets. Some bring others with
// them, so the implied values are checked beside the given ones, and short separate lines check
// the defaults.
TEST(CommandLineTest, RunOptions) {
  const CommandLine cl = parse({"-C", "demo", "--headless", "--frames", "5", "--fixed-step", "--shot",
                                "0:a.png", "--shot", "12.5:b.png"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.directory, "demo");
  EXPECT_TRUE(cl.run.headless);
  EXPECT_FALSE(cl.showDialog);
  EXPECT_EQ(cl.settings.forceVideoMode, 0);  // headless implies a window
  EXPECT_TRUE(cl.run.silent);                 // and no sound device
  // The contrast that gives the check above its meaning: sound is on by default, so it was
  // --headless that silenced the first line.
  EXPECT_FALSE(parse({}).run.silent);
  EXPECT_TRUE(parse({"--silent"}).run.silent);
  EXPECT_EQ(cl.run.maxFrames, 5);
  EXPECT_TRUE(cl.run.fixedStep);
  // Must hold before shots[1] is read below, hence ASSERT.
  ASSERT_EQ(cl.run.shotCount, 2);
  // The text before the colon is the frame and the text after it the file. A frame may be
  // fractional: "12.5:b.png" keeps its half.
  EXPECT_FLOAT_EQ(cl.run.shots[1].frame, 12.5f);
  EXPECT_STREQ(cl.run.shots[1].file, "b.png");
  EXPECT_TRUE(parse({"--defaults"}).showDialog == false);
  EXPECT_EQ(parse({"--dir", "x"}).directory, "x");
  // 0 stands for no memory log. The option itself refuses 0, so this value can only mean that it
  // was not given.
  EXPECT_EQ(parse({}).run.memoryLogEvery, 0);
  EXPECT_EQ(parse({"--memory-log", "500"}).run.memoryLogEvery, 500);
  EXPECT_FALSE(parse({}).run.stats);
  EXPECT_TRUE(parse({"--stats"}).run.stats);
}

// The choice and the fact that one was made are kept apart: glEs3 is false both by default and
// after "desktop", and only glGiven tells the two cases apart.
TEST(CommandLineTest, GlChoice) {
  EXPECT_FALSE(parse({}).run.glEs3);
  EXPECT_FALSE(parse({}).glGiven);
  const CommandLine es3 = parse({"--gl", "es3"});
  ASSERT_EQ(es3.action, CommandLine::Action::Run) << es3.error;
  EXPECT_TRUE(es3.run.glEs3);
  EXPECT_TRUE(es3.glGiven);
  EXPECT_TRUE(es3.showDialog);  // not a dialog setting
  // The later of two --gl options wins, and going back to desktop still counts as a choice given.
  const CommandLine desktop = parse({"--gl", "es3", "--gl", "desktop"});
  EXPECT_FALSE(desktop.run.glEs3);
  EXPECT_TRUE(desktop.glGiven);
  bool choice = false;
  EXPECT_TRUE(parseGlChoice("es3", &choice));
  EXPECT_TRUE(choice);
  for (const char* bad : {"", "ES3", "es", "desktop ", "gl"}) {
    // Set to true before each bad word, because a parser that wrote false on failure would go
    // unnoticed if the variable were false already. The words cover empty text, wrong case, a
    // cut-off name and a trailing space, so only an exact match passes.
    choice = true;
    EXPECT_FALSE(parseGlChoice(bad, &choice)) << bad;
    EXPECT_TRUE(choice) << bad;  // left alone
  }
}

TEST(CommandLineTest, ModesOfTheDialogSwitchOtherSizesPlayInAWindowAndDesktopTakesTheDisplaysOwn) {
  // Each row lists the arguments, then the four settings expected from them. In the last row a
  // later size replaces "desktop" and also clears desktopSize, so no trace of the first --mode may
  // remain.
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
    // For "desktop" the width and height stay at 1024x768, which is also a size one can ask for,
    // so this flag is what tells the two apart.
    EXPECT_EQ(cl.settings.desktopSize, c.desktopSize) << c.args[1];
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::Help);
  // A valid option in front does not turn the result into an ordinary run.
  EXPECT_EQ(parse({"--frames", "3", "--version"}).action, CommandLine::Action::Version);
}

TEST(CommandLineTest, BadOptionsAndValuesAreErrors) {
  // Unknown options, missing values, and values that are malformed or not on offer. Being between
  // two accepted values is not enough: --bpp takes 16 and 32 but not 24, --shadow-size takes 64
  // and 512 but not 100. "Desktop" fails on its capital letter, and a shot needs a frame, a colon
  // and a file name.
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
    // The message has to fit on one line, whatever the mistake.
    EXPECT_EQ(cl.error.find('\n'), std::string::npos);
  }
}

// Each numeric option at the edges of its range and one step beyond them.
TEST(CommandLineTest, NumericOptionsTakeTheEdgesOfTheirRangeAndNothingBeyond) {
  // A row either runs or is an error; no other action counts as a pass. Rows for export settings
  // carry --export as well, since those options are refused without it and the row would then fail
  // for the wrong reason.
  const struct {
    std::vector<const char*> args;
    bool accepted;
  } cases[] = {
      {{"--brightness", "-1"}, false},   {{"--brightness", "0"}, true},     {{"--brightness", "100"}, true},
      {{"--brightness", "101"}, false},  {{"--frames", "-1"}, false},       {{"--frames", "0"}, true},
      {{"--frames", "1000000000"}, true}, {{"--frames", "1000000001"}, false},
      {{"--memory-log", "0"}, false},    {{"--memory-log", "1"}, true},
      {{"--start", "-1"}, false},        {{"--start", "0"}, true},          {{"--start", "1e9"}, true},
      {{"--start", "1.1e9"}, false},     {{"--shot", "0:a.png"}, true},     {{"--shot", "-1:a.png"}, false},
      {{"--bpp", "15"}, false},          {{"--bpp", "16"}, true},           {{"--bpp", "32"}, true},
      {{"--bpp", "33"}, false},          {{"--depth", "16"}, true},         {{"--depth", "24"}, true},
      {{"--depth", "25"}, false},        {{"--shadow-size", "63"}, false},  {{"--shadow-size", "64"}, true},
      {{"--shadow-size", "512"}, true},  {{"--shadow-size", "513"}, false}, {{"--mode", "320x240"}, true},
      {{"--mode", "1024x768"}, true},    {{"--mode", "1280x1024"}, true},  // in a window
      {{"--mode", "15x16"}, false},      {{"--mode", "16x16"}, true},       {{"--mode", "16384x16384"}, true},
      {{"--mode", "16385x16"}, false},   {{"--mode", "16x16385"}, false},
      {{"--export", "s.mp4", "--fps", "9"}, false},        {{"--export", "s.mp4", "--fps", "10"}, true},
      {{"--export", "s.mp4", "--fps", "240"}, true},       {{"--export", "s.mp4", "--fps", "241"}, false},
      {{"--export", "s.mp4", "--crf", "-1"}, false},       {{"--export", "s.mp4", "--crf", "0"}, true},
      {{"--export", "s.mp4", "--crf", "51"}, true},        {{"--export", "s.mp4", "--crf", "52"}, false},
      {{"--export", "s.mp4", "--size", "15x16"}, false},   {{"--export", "s.mp4", "--size", "16x15"}, false},
      {{"--export", "s.mp4", "--size", "16x16"}, true},    {{"--export", "s.mp4", "--size", "65536x65536"}, true},
      {{"--export", "s.mp4", "--size", "65537x16"}, false}, {{"--export", "s.mp4", "--size", "16x65537"}, false},
      {{"--export", "s.mp4", "--duration", "0"}, false},   {{"--export", "s.mp4", "--duration", "0.001"}, true},
      // At 60 frames a second: 999,999,960 frames, then one beyond a billion.
      {{"--export", "s.mp4", "--duration", "16666666"}, true},
      {{"--export", "s.mp4", "--duration", "16666667"}, false},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse(c.args);
    // Labels a failure with the last two arguments, the option under test and its value, such as
    // "--fps 9", skipping the --export in front. Each row therefore needs at least two arguments:
    // with one, size() - 2 would wrap round to a huge index.
    const std::string shown = std::string(c.args[c.args.size() - 2]) + " " + c.args.back();
    EXPECT_EQ(cl.action, c.accepted ? CommandLine::Action::Run : CommandLine::Action::Error) << shown << ": " << cl.error;
  }
}

// One full export line, then the defaults of a bare one. An export turns on headless, silent and
// fixed-step running without being asked, and its length ends up in run.maxFrames, counted in
// video frames.
TEST(CommandLineTest, AnExportRunsOffscreenWithOneFixedStepPerVideoFrame) {
  CommandLine cl = parse({"--export", "out/show.mkv", "--size", "1920x1080", "--fps", "60", "--duration", "2.5",
                          "--crf", "30"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.exporting.target, "out/show.mkv");
  EXPECT_EQ(cl.exporting.width, 1920);
  EXPECT_EQ(cl.exporting.height, 1080);
  EXPECT_EQ(cl.exporting.quality, 30);
  // 2.5 seconds at 60 frames a second.
  EXPECT_EQ(cl.run.maxFrames, 150);
  EXPECT_TRUE(cl.run.headless);
  EXPECT_TRUE(cl.run.silent);
  EXPECT_TRUE(cl.run.fixedStep);
  // The show advances 33 of its own frames per second, so each video frame moves it by 0.55. The
  // 150 video frames above cover 82.5 show frames.
  EXPECT_DOUBLE_EQ(cl.run.fixedStepFrames, 33.0 / 60.0);
  EXPECT_TRUE(cl.run.hidePointer);
  EXPECT_FALSE(cl.showDialog);
  cl = parse({"--export", "frames/"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.exporting.width, 1280);
  EXPECT_EQ(cl.exporting.height, 720);
  EXPECT_EQ(cl.exporting.framesPerSecond, 60);
  EXPECT_EQ(cl.run.maxFrames, -1) << "the show's own end";
  // --frames gives the number of video frames directly, with no multiplying by the frame rate.
  EXPECT_EQ(parse({"--export", "s.mp4", "--frames", "12"}).run.maxFrames, 12);
  cl = parse({"--export", "p.mkv", "--part", "2/5"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  // Parts count from 1: 2/5 is the second of five, and 0/3 and 3/2 are refused further down.
  EXPECT_EQ(cl.exporting.part, 2);
  EXPECT_EQ(cl.exporting.parts, 5);
  EXPECT_EQ(parse({"--export", "s.mp4", "--jobs", "0"}).exporting.jobs, 0) << "one per core";
}

// Whatever follows the target is a part file, even a name that starts with dashes like
// "--p-2.mkv". Other options such as -C must therefore come before --join.
TEST(CommandLineTest, AJoinTakesTheRestOfTheLineAsParts) {
  const CommandLine cl = parse({"-C", "show", "--join", "all.mp4", "p-1.mkv", "--p-2.mkv"});
  ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
  EXPECT_EQ(cl.joining.target, "all.mp4");
  // The order of the parts is kept. The outer parentheses stop the macro from splitting its
  // arguments at the comma inside the braces.
  EXPECT_EQ(cl.joining.parts, (std::vector<std::string>{"p-1.mkv", "--p-2.mkv"}));
  EXPECT_EQ(cl.directory, "show");
}

// The line a user sees for mistakes that once crashed the parser (a camera
// without a preview ran the error path into endless recursion) or that
// hid behind a vague "bad value".
TEST(CommandLineTest, ErrorsSayWhatWasWrong) {
  std::vector<std::string> seventeenShots;
  // The <= makes one more than the limit: with kMaxShots at 16, "0:s.png" to "16:s.png".
  for (int i = 0; i <= kMaxShots; ++i) seventeenShots.push_back(std::to_string(i) + ":s.png");
  std::vector<const char*> tooManyShots;
  // Runs only after the strings are all in place. Taking c_str() while the vector was still
  // growing could leave pointers to strings that had since moved.
  for (const std::string& s : seventeenShots) {
    tooManyShots.push_back("--shot");
    tooManyShots.push_back(s.c_str());
  }
  // The rows also fix which mistake is named: an unknown option or bad value comes before a
  // missing companion option, in either order on the line. The huge numbers are picked so that
  // wrapping at 32 bits would give something acceptable: 4294967326 would become 30 for --fps, and
  // -4294967276 would become 20 for --crf.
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
      // Numbers past the integer's range are refused, not wrapped round
      // (2^32 + 320 once read as 320).
      {{"--export", "s.mp4", "--size", "4294967616x240"}, "bad value for --size: '4294967616x240'"},
      {{"--export", "s.mp4", "--size", "320x4294967536"}, "bad value for --size: '320x4294967536'"},
      {{"--export", "s.mp4", "--size", "-320x240"}, "bad value for --size: '-320x240'"},
      {{"--export", "s.mp4", "--size", "320x240 "}, "bad value for --size: '320x240 '"},
      {{"--mode", "4294967936x480"}, "bad value for --mode: '4294967936x480'"},
      {{"--frames", "4294967299"}, "bad value for --frames: '4294967299'"},
      {{"--export", "s.mp4", "--fps", "4294967326"}, "bad value for --fps: '4294967326'"},
      {{"--export", "s.mp4", "--crf", "-4294967276"}, "bad value for --crf: '-4294967276'"},
      {{"--export", "s.mp4", "--frames", "0"}, "nothing to export: --frames 0"},
      {{"--export", "p.mkv", "--part", "0/3"}, "bad value for --part: '0/3'"},
      {{"--export", "p.mkv", "--part", "3/2"}, "bad value for --part: '3/2'"},
      {{"--export", "p.mkv", "--part", "-1/2"}, "bad value for --part: '-1/2'"},
      {{"--export", "p.mkv", "--part", "1/4294967298"}, "bad value for --part: '1/4294967298'"},
      {{"--export", "p.mkv", "--part", "1/2/3"}, "bad value for --part: '1/2/3'"},
      {{"--part", "1/2"}, "--part needs --export"},
      {{"--export", "p.mp4", "--part", "1/2"}, "--part 1/2 writes a Matroska part: the name must end in .mkv"},
      {{"--export", "f/", "--part", "1/2"}, "--part and --jobs make video files; a folder of frames is written by one process"},
      {{"--export", "s.mp4", "--jobs", "2", "--part", "1/2"}, "give --part or --jobs, not both"},
      {{"--export", "s.mp4", "--jobs", "-1"}, "bad value for --jobs: '-1'"},
      {{"--join", "out.avi", "a.mkv"}, "--join out.avi: the name must end in .mp4 or .mkv"},
      {{"--join", "out.mp4"}, "--join out.mp4 needs the part files"},
      {{"--export", "s.mp4", "--join", "out.mp4", "a.mkv"}, "give --export or --join, not both"},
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
    // Compares the whole text, so a change of wording in the parser has to be made here too.
    EXPECT_EQ(cl.error, c.error);
  }
  // The accepted counterpart of the first rows: with --preview present, --camera is fine.
  EXPECT_EQ(parse({"--preview", "s.3ds", "--camera", "Cam"}).action, CommandLine::Action::Run);
  // Leaves off the last two entries, one --shot and its value, which brings the list down to
  // exactly the limit.
  std::vector<const char*> sixteenShots(tooManyShots.begin(), tooManyShots.end() - 2);
  EXPECT_EQ(parse(sixteenShots).run.shotCount, kMaxShots);
}

}  // namespace
