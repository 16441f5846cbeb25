// SPDX-License-Identifier: GPL-2.0-or-later
// The exporters on their own: a video file decoded back by FFmpeg holds
// the pictures and sound it was given, a frame folder holds its PNGs and
// WAV, and a failure of any kind leaves nothing under the final name.
#include "export/export_sink.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export/wav_write.h"
#include "gfx/picture.h"
#include "support/test_support.h"
#include "support/video_probe.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kRate = 48000;

// True for a file and a folder alike, so the same check serves both kinds of output.
bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// What the current folder holds, in name order.
std::vector<std::string> namesHere() {
  std::vector<std::string> names;
  DIR* folder = opendir(".");
  while (const dirent* entry = readdir(folder))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

// Frame `k`: a bar that moves with k over a background whose colour also
// changes, RGBA bottom-up as GL reads it.
std::vector<unsigned char> pictureOf(int k) {
  std::vector<unsigned char> rgba(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = &rgba[(y * kWidth + x) * 4];
      // The bar is 8 pixels wide and steps through 8 positions, so frame 8 has it back at the
      // left. The red background value tells such frames apart; it wraps past 255, so frame 13
      // gives 260 - 256 = 4.
      const bool bar = x / 8 == k % 8;
      p[0] = bar ? 255 : static_cast<unsigned char>(20 * k);
      p[1] = bar ? 255 : static_cast<unsigned char>(y * 4);  // brighter towards the top
      p[2] = bar ? 255 : 60;
      p[3] = 255;
    }
  return rgba;
}

// The same picture as RGB, top row first (as a decoder gives it).
std::vector<uint8_t> rgbTopDown(const std::vector<unsigned char>& rgba) {
  // Drops alpha and flips the rows: output row 0 is read from GL row 47.
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) rgb[(y * kWidth + x) * 3 + c] = rgba[((kHeight - 1 - y) * kWidth + x) * 4 + c];
  return rgb;
}

constexpr double kLeftLevel = 16000.0 / 32768.0;

// Frame `i` of a tone of `hz`, as the left channel's float sample.
double toneAt(long long i, double hz) { return kLeftLevel * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate); }

// `frames` stereo frames of a tone (440 Hz unless told), left loud, right quiet.
std::vector<int16_t> toneOf(int frames, long long first, double hz = 440.0) {
  std::vector<int16_t> samples(frames * 2);
  for (int i = 0; i < frames; ++i) {
    const double v = std::sin(2.0 * M_PI * hz * static_cast<double>(first + i) / kRate);
    samples[2 * i] = static_cast<int16_t>(16000 * v);
    samples[2 * i + 1] = static_cast<int16_t>(4000 * v);
  }
  return samples;
}

// The decoded left channel at frame i; silence outside the sound.
double decodedLeft(const VideoProbe& probe, long long i) {
  return i >= 0 && 2 * i < static_cast<long long>(probe.sound.size()) ? probe.sound[2 * static_cast<size_t>(i)] : 0.0;
}

// The encoder's priming frame stands in for the sound's first 1024 frames
// (no edit list cuts it), so the decoded sound lines up with what was
// handed over from there on. The worst RMS error of the decoded left
// channel against a tone of `hz` from frame 0, over stretches of 256 frames
// in [from, to), after the frame that rings with the tone's sudden start.
double worstToneError(const VideoProbe& probe, double hz, int from, int to) {
  double worst = 0.0;
  for (int w = from; w + 256 <= to; w += 128) {
    double error = 0.0;
    for (int i = w; i < w + 256; ++i) {
      const double d = decodedLeft(probe, i) - toneAt(i, hz);
      error += d * d;
    }
    worst = std::max(worst, std::sqrt(error / 256));
  }
  return worst;
}

constexpr int kPrimed = 1024;

ExportFormat smallFormat(int fps = 30) {
  ExportFormat f;
  f.width = kWidth;
  f.height = kHeight;
  f.framesPerSecond = fps;
  return f;
}

// Writes `frames` pictures with a frame's sound each; true when finished.
bool writeShow(ExportSink* sink, int frames, int fps) {
  const int span = kRate / fps;
  for (int k = 0; k < frames; ++k) {
    const std::vector<int16_t> sound = toneOf(span, static_cast<long long>(k) * span);
    if (!sink->addSound(sound.data(), span)) return false;
    if (!sink->addPicture(pictureOf(k).data())) return false;
  }
  return sink->finish();
}

class ExportSinkTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  // Receives the reason when openExportSink() returns null.
  char why[512] = {};
};

TEST(ExportKindTest, TheNameChoosesTheOutput) {
  // Only the last path component counts, its ending is matched without regard to case, and a bare
  // ".mp4" or "/" has no name in front and so chooses nothing.
  const struct {
    const char* name;
    ExportKind kind;
  } cases[] = {
      {"show.mp4", ExportKind::kMp4},       {"/a/b/Show.MP4", ExportKind::kMp4},  {"show.mkv", ExportKind::kMatroska},
      {"frames/", ExportKind::kFrameFolder}, {"a/b/", ExportKind::kFrameFolder}, {"show.avi", ExportKind::kNone},
      {"show", ExportKind::kNone},           {"dir.mp4/show", ExportKind::kNone}, {".mp4", ExportKind::kNone},
      {"a/.mp4", ExportKind::kNone},         {"/", ExportKind::kNone},            {"", ExportKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(exportKindOf(c.name), c.kind) << c.name;
}

TEST_F(ExportSinkTest, AVideoFileDecodesToThePicturesAndSoundItWasGiven) {
  for (const char* name : {"show.mp4", "show.mkv"}) {
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    ASSERT_TRUE(writeShow(sink, 30, 30)) << sink->error();
    closeExportSink(sink);
    for (const std::string& left : namesHere()) EXPECT_EQ(left.find(".partial"), std::string::npos) << left;
    const VideoProbe probe = probeVideo(name);
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.videoStreams, 1) << name;
    EXPECT_EQ(probe.soundStreams, 1) << name;
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.soundCodec, "aac");
    EXPECT_EQ(probe.width, kWidth);
    EXPECT_EQ(probe.height, kHeight);
    EXPECT_NEAR(probe.framesPerSecond, 30.0, 0.01) << name;
    ASSERT_EQ(probe.pictures.size(), 30u) << name;
    for (int k : {0, 7, 29})
      EXPECT_LT(meanDifference(probe.pictures[k], rgbTopDown(pictureOf(k))), 4.0) << name << " frame " << k;
    EXPECT_GT(meanDifference(probe.pictures[3], rgbTopDown(pictureOf(4))), 10.0) << "the frames are told apart";
    // One second of sound; the encoder adds at most two frames of priming.
    EXPECT_EQ(probe.soundRate, kRate);
    EXPECT_EQ(probe.soundChannels, 2);
    const double seconds = static_cast<double>(probe.sound.size()) / 2 / kRate;
    EXPECT_NEAR(seconds, 1.0, 2048.0 / kRate) << name;
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i + 1 < probe.sound.size(); i += 2) {
      left += std::fabs(probe.sound[i]);
      right += std::fabs(probe.sound[i + 1]);
    }
    EXPECT_GT(left, 2.0 * right) << "the channels keep their order";
    EXPECT_GT(left / (probe.sound.size() / 2), 0.2) << "the tone is heard";
  }
}

// The first picture shows at 0 and the sound starts with it: both streams
// start at 0 in either container, and the first picture and the tone's
// first frame play at the same moment.
TEST_F(ExportSinkTest, BothStreamsStartTogetherWithTheFirstPictureAtZero) {
  for (const char* name : {"show.mp4", "show.mkv"}) {
    SCOPED_TRACE(name);
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    ASSERT_TRUE(writeShow(sink, 10, 30)) << sink->error();
    closeExportSink(sink);
    const VideoProbe probe = probeVideo(name);
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.soundStart, 0.0);
    EXPECT_EQ(probe.firstSoundTime, 0.0);
    EXPECT_EQ(probe.videoStart, 0.0);
    EXPECT_EQ(probe.firstPictureTime, 0.0);
    // The tone plays with the pictures: shifted by a millisecond (48
    // frames) it would be off by far more than the codec's error.
    EXPECT_LT(worstToneError(probe, 440.0, 2 * kPrimed, 4 * kPrimed), 0.04) << "the pictures against the sound";
  }
}

// A span of sound longer than the encoder's blocks, handed over at once,
// decodes as the one tone it was: no part of it repeated, dropped or moved.
// At 550 Hz a shift of any part by a block or half of one shows as a jump
// of phase.
TEST_F(ExportSinkTest, ALongSpanOfSoundDecodesAsOneContinuousTone) {
  constexpr int kFrames = 10000;
  constexpr double kHz = 550.0;
  for (const char* name : {"show.mp4", "show.mkv"}) {
    SCOPED_TRACE(name);
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    const std::vector<int16_t> tone = toneOf(kFrames, 0, kHz);
    ASSERT_TRUE(sink->addSound(tone.data(), kFrames));
    for (int k = 0; k < 7; ++k) ASSERT_TRUE(sink->addPicture(pictureOf(k).data()));
    ASSERT_TRUE(sink->finish()) << sink->error();
    closeExportSink(sink);
    const VideoProbe probe = probeVideo(name);
    ASSERT_TRUE(probe.opened) << probe.error;
    // The encoder pads the last frame it encodes to its 1024 frames.
    const long long decoded = static_cast<long long>(probe.sound.size() / 2);
    EXPECT_GE(decoded, kFrames);
    EXPECT_LT(decoded, kFrames + 1024);
    // The codec's error in every stretch of 256 frames stays far below the
    // tone's level of 0.49.
    EXPECT_LT(worstToneError(probe, kHz, 2 * kPrimed, kFrames), 0.04);
  }
}

// What video sites ask of an upload, read back through FFmpeg: the index
// before the media data and no edit list, H.264 High 4:2:0 progressive,
// a closed group of pictures of half the frame rate with two B-frames,
// AAC-LC at 48 kHz, both streams starting at 0. 75 frames cross the first
// encoder segment's end (60 pictures at 30 frames a second).
TEST_F(ExportSinkTest, AVideoFileIsReadyToPublish) {
  for (const char* name : {"show.mp4", "show.mkv"}) {
    ExportFormat format = smallFormat();
    format.frames = 75;
    ExportSink* sink = openExportSink(name, format, why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    ASSERT_TRUE(writeShow(sink, 75, 30)) << sink->error();
    closeExportSink(sink);
    const VideoProbe probe = probeVideo(name);
    ASSERT_TRUE(probe.opened) << probe.error;
    if (std::string(name) == "show.mp4") {
      EXPECT_EQ(probe.topBoxes, (std::vector<std::string>{"ftyp", "moov", "free", "mdat"}));
      EXPECT_FALSE(probe.editList);
    } else {
      EXPECT_TRUE(probe.cuesBeforeClusters);
    }
    EXPECT_EQ(probe.videoProfile, "High") << name;
    EXPECT_EQ(probe.pixelFormat, "yuv420p") << name;
    EXPECT_TRUE(probe.progressive) << name;
    ASSERT_EQ(probe.pictureTypes.size(), 75u) << name;
    for (size_t k = 0; k < probe.pictureTypes.size(); ++k)
      EXPECT_EQ(probe.pictureTypes[k] == 'I', k % 15 == 0) << name << " picture " << k << ": " << probe.pictureTypes;
    EXPECT_EQ(probe.keyPackets, (std::vector<int>{0, 15, 30, 45, 60})) << name;
    EXPECT_NE(probe.pictureTypes.find("PBBP"), std::string::npos) << probe.pictureTypes;
    EXPECT_EQ(probe.pictureTypes.find("BBB"), std::string::npos) << probe.pictureTypes;
    EXPECT_EQ(probe.soundProfile, "LC") << name;
    EXPECT_EQ(probe.soundRate, 48000) << name;
    EXPECT_DOUBLE_EQ(probe.videoStart, 0.0) << name;
    EXPECT_DOUBLE_EQ(probe.soundStart, 0.0) << name;
    EXPECT_NEAR(static_cast<double>(probe.sound.size()) / 2 / kRate, 2.5, 1024.0 / kRate) << name;
  }
}

// A part that starts later spends time bringing the show to its first
// picture (about a quarter of a picture's cost per picture before it), so
// later parts get fewer segments: the parts cover the export in whole
// segments, each at least one, and the longest part's cost (its pre-roll
// included) is lower than with equal parts.
TEST(PartRangeTest, PartsCoverTheExportInWholeSegmentsBalancedForThePreRoll) {
  const struct {
    long total;
    int fps, parts;
  } cases[] = {{100, 10, 3}, {900, 30, 8}, {900, 30, 4}, {900, 30, 2}, {95, 10, 5}, {18000, 60, 16}, {40, 10, 2},
               {400, 10, 16}, {400, 10, 20}};
  for (const auto& c : cases) {
    const long segment = segmentPictures(c.fps);
    long next = 0, longest = 0;
    double worst = 0.0, worstEven = 0.0;
    for (int k = 1; k <= c.parts; ++k) {
      long first = -1, end = -1;
      ASSERT_TRUE(partRange(c.total, c.fps, k, c.parts, &first, &end)) << c.total << " part " << k;
      EXPECT_EQ(first, next) << c.total << " part " << k;
      EXPECT_GT(end, first);
      EXPECT_TRUE(end % segment == 0 || end == c.total) << end;
      if (k > 1) EXPECT_LE(end - first, longest) << "a later part is no longer";
      longest = end - first;
      worst = std::max(worst, 0.25 * first + (end - first));
      const long segments = (c.total + segment - 1) / segment;
      const long evenFirst = (k - 1) * segments / c.parts * segment;
      const long evenEnd = std::min(c.total, k * segments / c.parts * segment);
      worstEven = std::max(worstEven, 0.25 * evenFirst + (evenEnd - evenFirst));
      next = end;
    }
    EXPECT_EQ(next, c.total);
    EXPECT_LE(worst, worstEven) << c.total << " in " << c.parts;
  }
  long first = 0, end = 0;
  EXPECT_TRUE(partRange(100, 10, 1, 3, &first, &end));
  EXPECT_EQ(end, 40) << "100 pictures in three: 40, 40 and 20";
  EXPECT_FALSE(partRange(40, 10, 3, 3, &first, &end)) << "two segments, three parts";
  EXPECT_FALSE(partRange(40, 10, 0, 2, &first, &end));
}

TEST(PeakRateTest, TheCapGrowsWithTheSizeAndTheFrameRate) {
  const struct {
    int width, height, fps;
    int maxKbits;
  } cases[] = {
      {320, 240, 30, 1000},    {640, 360, 60, 1500},     {854, 480, 30, 2500},    {1280, 720, 30, 5000},
      {1280, 720, 60, 7500},   {1920, 1080, 30, 8000},   {1920, 1080, 60, 12000}, {2560, 1440, 30, 16000},
      {3840, 2160, 60, 68000}, {7680, 4320, 30, 45000},
  };
  for (const auto& c : cases) {
    const PeakRate peak = peakRateFor(c.width, c.height, c.fps);
    EXPECT_EQ(peak.maxKbits, c.maxKbits) << c.width << "x" << c.height << "@" << c.fps;
    EXPECT_EQ(peak.bufferKbits, 2 * c.maxKbits);
  }
}

TEST_F(ExportSinkTest, AFrameFolderHoldsNumberedPicturesAndOneWav) {
  ExportSink* sink = openExportSink("frames/", smallFormat(), why, sizeof why);
  ASSERT_NE(sink, nullptr) << why;
  ASSERT_TRUE(writeShow(sink, 5, 25)) << sink->error();
  closeExportSink(sink);
  EXPECT_EQ(namesHere(), std::vector<std::string>{"frames"}) << "no scratch folder left";
  for (int k = 0; k < 5; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "frames/frame-%06d.png", k);
    Picture p;
    bool alpha = true;
    ASSERT_TRUE(readPng(name, &p, &alpha)) << name;
    EXPECT_EQ(p.width, kWidth);
    EXPECT_EQ(p.height, kHeight);
    // The top-right pixel (away from the bar) is the top row's, not GL's
    // first row.
    const auto* rgba = static_cast<const unsigned char*>(p.pixels);
    EXPECT_EQ(rgba[(kWidth - 1) * 4 + 1], (kHeight - 1) * 4) << name;
    freePicture(&p);
  }
  EXPECT_FALSE(exists("frames/frame-000005.png"));
  const std::string wav = readWholeFile("frames/music.wav");
  ASSERT_EQ(wav.size(), 44u + 5 * 1920 * 4);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  auto u32 = [&wav](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(wav[at])) | static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 3])) << 24;
  };
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), 48000u);
  EXPECT_EQ(u32(40), 5u * 1920 * 4);
  EXPECT_EQ(wav[22], 2) << "stereo";
  EXPECT_EQ(wav[34], 16) << "16-bit";
}

TEST_F(ExportSinkTest, WhatCannotBeOpenedSaysWhyAndLeavesNothing) {
  writeWholeFile("plain", "a file, not a folder");
  mkdir("full", 0755);
  writeWholeFile("full/keep.txt", "mine");
  mkdir("full.mp4", 0755);
  const struct {
    const char* target;
    int width, height;
    const char* why;
  } cases[] = {
      {"missing/show.mp4", 64, 48, "cannot write missing/show.mp4: No such file or directory"},
      {"plain/show.mkv", 64, 48, "cannot write plain/show.mkv: Not a directory"},
      {"odd.mp4", 63, 48, "cannot encode odd.mp4: H.264 needs an even width and height, not 63x48"},
      {"full/", 64, 48, "cannot write full/: the folder is not empty"},
      {"plain/", 64, 48, "cannot write plain/: it is a file, not a folder"},
      {"full.mp4", 64, 48, "cannot write full.mp4: it is a folder (a folder of frames is named with a / at the end)"},
      {"missing/frames/", 64, 48, "cannot write missing/frames/: No such file or directory"},
      {"show.avi", 64, 48, "show.avi: the name must end in .mp4, .mkv or /"},
  };
  for (const auto& c : cases) {
    ExportFormat f = smallFormat();
    f.width = c.width;
    f.height = c.height;
    why[0] = '\0';
    EXPECT_EQ(openExportSink(c.target, f, why, sizeof why), nullptr) << c.target;
    EXPECT_STREQ(why, c.why);
  }
  EXPECT_FALSE(exists("odd.mp4"));
  EXPECT_EQ(namesHere(), (std::vector<std::string>{"full", "full.mp4", "plain"})) << "no scratch file left";
  EXPECT_EQ(readWholeFile("full/keep.txt"), "mine");
}

TEST_F(ExportSinkTest, AnExportClosedBeforeItsEndLeavesNothing) {
  for (const char* name : {"show.mp4", "frames/"}) {
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(sink->addPicture(pictureOf(k).data()));
    closeExportSink(sink);
  }
  EXPECT_TRUE(namesHere().empty());
}

// A full disk, made by a file-size limit: the writes fail with EFBIG.
TEST_F(ExportSinkTest, AFullDiskFailsTheExportWithItsReasonAndLeavesNothing) {
  struct rlimit previous {};
  getrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, SIG_IGN);
  for (const char* name : {"show.mkv", "frames/"}) {
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    struct rlimit small = previous;
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool finished = writeShow(sink, 60, 30);
    const std::string error = sink->error();
    closeExportSink(sink);
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_FALSE(finished) << name;
    EXPECT_NE(error.find("File too large"), std::string::npos) << name << ": " << error;
    EXPECT_EQ(error.find("writing "), 0u) << error;
  }
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(namesHere().empty());
}

// What a killed run of this machine left beside the name (a scratch name
// with its host and process), cleaned by the next export to that name;
// a live run's scratch and the user's own files are left alone.
std::string scratchOf(const std::string& name, pid_t pid) {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return name + ".partial-" + host + "-" + std::to_string(pid) + "-a1b2c3";
}

pid_t deadProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(ExportSinkTest, WhatAKilledRunLeftIsCleanedAndNothingElse) {
  const std::string dead = scratchOf("frames", deadProcess()), live = scratchOf("frames", getpid());
  for (const std::string& folder : {dead, live}) {
    mkdir(folder.c_str(), 0755);
    writeWholeFile(folder + "/frame-000000.png", "old");
    writeWholeFile(folder + "/music.wav", "old");
  }
  const std::string deadFile = scratchOf("show.mkv", deadProcess());
  writeWholeFile(deadFile, "old");
  // A killed --jobs export's folder of parts, one of them half written.
  const std::string deadParts = scratchOf("show.mkv", deadProcess());
  mkdir(deadParts.c_str(), 0755);
  writeWholeFile(deadParts + "/part-1.mkv", "old");
  writeWholeFile(deadParts + "/part-2.mkv.partial-" + deadParts.substr(deadParts.find("-") + 1), "old");
  for (const char* name : {"frames/", "show.mkv"}) {
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    ASSERT_TRUE(writeShow(sink, 1, 30)) << sink->error();
    closeExportSink(sink);
  }
  EXPECT_NE(readWholeFile("frames/music.wav"), "old");
  EXPECT_FALSE(exists(dead)) << "a killed run's folder";
  EXPECT_FALSE(exists(deadFile)) << "a killed run's file";
  EXPECT_FALSE(exists(deadParts)) << "a killed run's parts";
  EXPECT_EQ(readWholeFile(live + "/music.wav"), "old") << "a running export's folder";
}

// The user's own files named like the old scratch names are not ours.
TEST_F(ExportSinkTest, AUsersFilesBesideTheNameAreNeverTouched) {
  writeWholeFile("show.mp4.partial", "mine");
  mkdir("frames.partial", 0755);
  writeWholeFile("frames.partial/frame-000000.png", "mine");
  for (const char* name : {"show.mp4", "frames/"}) {
    ExportSink* sink = openExportSink(name, smallFormat(), why, sizeof why);
    ASSERT_NE(sink, nullptr) << why;
    ASSERT_TRUE(writeShow(sink, 2, 30)) << sink->error();
    closeExportSink(sink);
  }
  EXPECT_EQ(readWholeFile("show.mp4.partial"), "mine");
  EXPECT_EQ(readWholeFile("frames.partial/frame-000000.png"), "mine");
  EXPECT_EQ(probeVideo("show.mp4").pictures.size(), 2u);
}

// Two exports to one name at once: each writes its own scratch file, so
// the name ends up holding one whole export (the last to finish), never a
// mixture; and no scratch file is left.
TEST_F(ExportSinkTest, TwoExportsToOneNameAtOnceDoNotMix) {
  ExportSink* a = openExportSink("show.mkv", smallFormat(), why, sizeof why);
  ASSERT_NE(a, nullptr) << why;
  ExportSink* b = openExportSink("show.mkv", smallFormat(), why, sizeof why);
  ASSERT_NE(b, nullptr) << why;
  const int span = kRate / 30;
  for (int k = 0; k < 30; ++k) {
    const std::vector<int16_t> sound = toneOf(span, static_cast<long long>(k) * span);
    ASSERT_TRUE(a->addSound(sound.data(), span));
    ASSERT_TRUE(a->addPicture(pictureOf(k).data()));
    if (k >= 20) continue;
    ASSERT_TRUE(b->addSound(sound.data(), span));
    ASSERT_TRUE(b->addPicture(pictureOf(k + 3).data()));
  }
  ASSERT_TRUE(a->finish()) << a->error();
  ASSERT_TRUE(b->finish()) << b->error();
  closeExportSink(a);
  closeExportSink(b);
  const VideoProbe probe = probeVideo("show.mkv");
  ASSERT_EQ(probe.pictures.size(), 20u) << "the last to finish";
  for (int k : {0, 19}) EXPECT_LT(meanDifference(probe.pictures[k], rgbTopDown(pictureOf(k + 3))), 4.0) << k;
  EXPECT_EQ(namesHere(), std::vector<std::string>{"show.mkv"});
}

}  // namespace
