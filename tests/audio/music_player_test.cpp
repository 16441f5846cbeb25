// SPDX-License-Identifier: GPL-2.0-or-later
// The music player against a recording sound layer.
#include "audio/music_player.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "fake_sound_layer.h"
#include "support/test_support.h"

namespace {

double g_nowMs = 0.0;
double fakeClock() { return g_nowMs; }

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setMusicSoundLayer(&layer);
    setMusicClock(fakeClock);
    g_nowMs = 5000.0;
  }
  void TearDown() override {
    musicStop();
    setMusicSoundLayer(nullptr);
    setMusicClock(nullptr);
  }
  bool called(const std::string& line) const {
    for (const std::string& c : layer.calls)
      if (c == line) return true;
    return false;
  }
  // A block of stereo 16-bit frames all holding (left, right).
  std::vector<int16_t> block(int frames, int16_t left, int16_t right) {
    std::vector<int16_t> b;
    for (int i = 0; i < frames; ++i) b.insert(b.end(), {left, right});
    return b;
  }
  ScratchDir dir;
  FakeSoundLayer layer;
};

TEST_F(MusicPlayerTest, StartChoosesTheMixerPlaysTuneZeroAndInstallsTheTap) {
  musicStart();
  const std::vector<std::string> expected = {
      "output 2",        "driver 0", "mixer 4",      "init 44100 32 0", "load msx/TUNE00.XM -> 1",
      "play 1",          "pan 1 0.15", "volume 1 255", "tap 301 -> 1",    "tapActive 1 1",
  };
  EXPECT_EQ(layer.calls, expected);
  EXPECT_EQ(musicCurrentTune(), 0);
}

TEST_F(MusicPlayerTest, PlaylistAdvancesWhenATuneFinishesAndWrapsAfterTheLast) {
  musicStart();
  musicService();  // not finished: nothing happens
  EXPECT_EQ(musicCurrentTune(), 0);
  layer.finish(layer.module("msx/TUNE00.XM"));
  musicService();
  EXPECT_EQ(musicCurrentTune(), 1);
  EXPECT_TRUE(called("stop 1"));
  EXPECT_TRUE(called("free 1"));
  musicSelect(10);
  layer.finish(layer.module("msx/TUNE10.XM"));
  musicService();
  EXPECT_EQ(musicCurrentTune(), 0);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- Finished 10 beg 11 "), std::string::npos);
}

TEST_F(MusicPlayerTest, SelectingThePlayingTuneChangesNothingAndOutOfRangePlaysTuneZero) {
  musicStart();
  musicSelect(4);
  const size_t before = layer.calls.size();
  musicSelect(4);
  EXPECT_EQ(layer.calls.size(), before);
  musicSelect(42);
  EXPECT_EQ(musicCurrentTune(), 0);
  musicSelect(-1);
  EXPECT_EQ(musicCurrentTune(), 0);  // already 0 after the replacement: restarted from its beginning
  EXPECT_EQ(layer.calls.back(), "volume 4 255");
}

TEST_F(MusicPlayerTest, LevelsFollowTheTappedBlockAndStayInRange) {
  uint16_t values[4] = {7, 7, 7, 7};
  EXPECT_EQ(musicReadLevels(values, 4), 0);  // before start
  EXPECT_EQ(values[0], 7);
  musicStart();
  std::vector<int16_t> silence = block(1024, 0, 0);
  layer.mixBlock(silence.data(), 1024);
  EXPECT_EQ(musicReadLevels(values, 4), 4);
  EXPECT_EQ(values[0], 0);
  std::vector<int16_t> loud = block(1024, -32768, -32768);
  layer.mixBlock(loud.data(), 1024);
  musicReadLevels(values, 4);
  EXPECT_EQ(values[0], 65530);  // both channels at full level: never above 65530
  std::vector<int16_t> half = block(1024, 16384, 0);
  layer.mixBlock(half.data(), 1024);
  musicReadLevels(values, 1);
  EXPECT_EQ(values[0], 16382);
}

TEST_F(MusicPlayerTest, PositionFollowsTheClockAndIsClampedToTheBlock) {
  musicStart();
  std::vector<int16_t> ramp;
  for (int i = 0; i < 1024; ++i) ramp.insert(ramp.end(), {static_cast<int16_t>(i * 16), 0});
  layer.mixBlock(ramp.data(), 1024);
  uint16_t value = 0;
  g_nowMs = 5010.0;  // 10 ms later: 441 frames into the block
  musicReadLevels(&value, 1);
  EXPECT_EQ(value, static_cast<uint16_t>(static_cast<int>(441 * 16 / 32768.0f * 32765.0f)));
  g_nowMs = 5900.0;  // far beyond the block: its last frame
  musicReadLevels(&value, 1);
  EXPECT_EQ(value, 0);  // the frame just past the block (spare bytes, zero)
  g_nowMs = 4999.0;  // the millisecond counter wrapped: 999 ms later
  musicReadLevels(&value, 1);
  EXPECT_EQ(value, 0);
}

TEST_F(MusicPlayerTest, MetersAverageTheFramesAroundTheAudibleOne) {
  EXPECT_EQ(musicLevel(), 0.5f);  // not running
  EXPECT_EQ(musicLevelLeft(), 0.5f);
  musicStart();
  std::vector<int16_t> b = block(1024, 16384, 8192);  // left 0.5, right 0.25
  layer.mixBlock(b.data(), 1024);
  g_nowMs = 5001.0;  // 44 frames in: all 16 frames around it inside the block
  EXPECT_FLOAT_EQ(musicLevelLeft(), 1.0f);   // twice the mean
  EXPECT_FLOAT_EQ(musicLevelRight(), 0.5f);
  EXPECT_FLOAT_EQ(musicLevel(), 0.75f);      // mean left + mean right
  g_nowMs = 5000.0;  // at the block's start the frames before it clamp to frame 0
  EXPECT_FLOAT_EQ(musicLevelLeft(), 1.0f);
  musicStop();
  EXPECT_EQ(musicLevelRight(), 0.5f);
}

TEST_F(MusicPlayerTest, StopReleasesEverythingAndLevelsReadZero) {
  const int baseline = memoryWasted();
  musicStart();
  musicStop();
  const std::vector<std::string> tail(layer.calls.end() - 6, layer.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"tapActive 1 0", "tapFree 1", "volume 1 0", "stop 1", "free 1", "close"}));
  uint16_t value = 3;
  EXPECT_EQ(musicReadLevels(&value, 1), 0);
  EXPECT_EQ(memoryWasted(), baseline);
}

TEST_F(MusicPlayerTest, FailuresAreFatalWithTheLayersText) {
  FatalTrap trap;
  layer.initError = audio::kSoundErrInit;
  try {
    musicStart();
    FAIL();
  } catch (const FatalExit& e) {
    // The hint is in the message itself, so the box and standard error carry it too.
    EXPECT_EQ(e.message,
              "Error initializing output device.\nNo sound device could be opened: --silent plays the show without "
              "sound.");
  }
  EXPECT_EQ(layer.calls.back(), "close");
  EXPECT_NE(readWholeFile("program.log").find("--silent plays the show without sound"), std::string::npos);
  layer.initError = audio::kSoundOk;
  layer.calls.clear();
  layer.loadErrors["msx/TUNE00.XM"] = audio::kSoundErrFormat;
  try {
    musicStart();
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Unknown file format\nmsx/TUNE00.XM");
  }
}

}  // namespace
