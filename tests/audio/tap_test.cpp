// SPDX-License-Identifier: GPL-2.0-or-later
// Tap units: their order by priority around the music, the active flag,
// what a tap hands on, and that they see every block the output gets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "support/test_support.h"

namespace {

using namespace audio;

// ---------------------------------------------------------------- order

// Every tap of one chain writes into one call log; all of them run on the
// mixer thread one after another, and the test reads the log after the
// layer is closed.
struct CallLog {
  static constexpr int kMaxCalls = 3 * 64;
  int calls[kMaxCalls] = {};
  bool silent[kMaxCalls] = {};
  std::atomic<int> count{0};
};

struct LoggingTap {
  CallLog* log;
  int id;

  static void* tap(void* block, int frames, void* context) {
    auto* self = static_cast<LoggingTap*>(context);
    const int at = self->log->count.load();
    if (at >= CallLog::kMaxCalls) return block;
    const auto* samples = static_cast<const int16_t*>(block);
    bool silent = true;
    for (int i = 0; i < frames * 2 && silent; ++i) silent = samples[i] == 0;
    self->log->calls[at] = self->id;
    self->log->silent[at] = silent;
    self->log->count.store(at + 1);
    return block;
  }
};

TEST(SoundTaps, RunInPriorityOrderAroundTheMusic) {
  ScratchDir dir;
  XmTune longTune;
  longTune.speed = 31;
  longTune.bpm = 32;  // a held note for many seconds
  writeModuleFile("msx/TUNE00.XM", writeXm(longTune));
  SoundLayer* layer = startLayer(kOutputNull);
  SoundModule* song = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(song, nullptr);
  ASSERT_TRUE(layer->playModule(song));
  CallLog log;
  // Made out of order; two share a priority and keep their creation order.
  LoggingTap late{&log, 700}, before{&log, 100}, tapper{&log, 301}, tieFirst{&log, 500}, tieSecond{&log, 501};
  TapUnit* units[] = {
      layer->createTap(&LoggingTap::tap, 700, &late),      layer->createTap(&LoggingTap::tap, 100, &before),
      layer->createTap(&LoggingTap::tap, 500, &tieFirst),  layer->createTap(&LoggingTap::tap, 301, &tapper),
      layer->createTap(&LoggingTap::tap, 500, &tieSecond),
  };
  // The unit that runs first is activated last: from the first block it
  // ran in, every unit is active.
  for (TapUnit* unit : {units[0], units[2], units[3], units[4], units[1]}) ASSERT_TRUE(layer->setTapActive(unit, true));
  ASSERT_TRUE(waitUntil([&] { return log.count.load() >= 100; }));
  layer->close();
  const int expected[] = {100, 301, 500, 501, 700};
  int start = 0;
  while (log.calls[start] != 100) ++start;
  int checked = 0;
  for (int at = start; at + 5 <= log.count.load(); at += 5, ++checked) {
    for (int k = 0; k < 5; ++k) EXPECT_EQ(log.calls[at + k], expected[k]) << "block " << checked << " call " << k;
    EXPECT_TRUE(log.silent[at]) << "the unit before the music saw sound";
    EXPECT_FALSE(log.silent[at + 1]) << "the unit after the music saw silence";
  }
  EXPECT_GT(checked, 0);
  destroySoundLayer(layer);
}

// ---------------------------------------------------------------- active flag

struct CountingTap {
  std::atomic<int> calls{0};
  static void* tap(void* block, int, void* context) {
    static_cast<CountingTap*>(context)->calls.fetch_add(1);
    return block;
  }
};

TEST(SoundTaps, OnlyActiveUnitsAreCalled) {
  SoundLayer* layer = startLayer(kOutputNull);
  CountingTap clock, watched;
  TapUnit* clockUnit = layer->createTap(&CountingTap::tap, 301, &clock);
  TapUnit* watchedUnit = layer->createTap(&CountingTap::tap, 302, &watched);
  ASSERT_TRUE(layer->setTapActive(clockUnit, true));
  auto blocksPass = [&](int count) {
    const int until = clock.calls.load() + count;
    return waitUntil([&] { return clock.calls.load() >= until; });
  };
  ASSERT_TRUE(blocksPass(3));
  EXPECT_EQ(watched.calls.load(), 0) << "created units start inactive";
  ASSERT_TRUE(layer->setTapActive(watchedUnit, true));
  ASSERT_TRUE(blocksPass(3));
  EXPECT_GT(watched.calls.load(), 0);
  ASSERT_TRUE(layer->setTapActive(watchedUnit, false));
  const int whenStopped = watched.calls.load();
  ASSERT_TRUE(blocksPass(3));
  EXPECT_EQ(watched.calls.load(), whenStopped) << "called after deactivation";
  layer->freeTap(watchedUnit);
  EXPECT_FALSE(layer->setTapActive(watchedUnit, true)) << "a freed unit came back";
  EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
  destroySoundLayer(layer);
}

TEST(SoundTaps, BadUnitsAreRefused) {
  SoundLayer* layer = startLayer(kOutputNull);
  const struct {
    TapCallback callback;
    int priority;
  } cases[] = {{nullptr, 301}, {&CountingTap::tap, -1}, {&CountingTap::tap, kTapPriorityMax + 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(layer->createTap(c.callback, c.priority, nullptr), nullptr) << c.priority;
    EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
  }
  CountingTap unused;
  for (int i = 0; i < kMaxTapUnits; ++i) EXPECT_NE(layer->createTap(&CountingTap::tap, 301, &unused), nullptr);
  EXPECT_EQ(layer->createTap(&CountingTap::tap, 301, &unused), nullptr) << "more units than the chain holds";
  destroySoundLayer(layer);
}

// ---------------------------------------------------------------- every block

// With SDL's disk driver the device's output lands in a file: it must be
// the blocks the last tap handed on, one after another, none missing.
class DiskDevice : public ::testing::Test {
 protected:
  ScratchDir dir_;
  ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file_{"SDL_DISKAUDIOFILE", (dir_.path() + "/device.raw").c_str()};

  std::string deviceBytes() { return readWholeFile(dir_.path() + "/device.raw"); }
};

std::string recordedBytes(const BlockRecorder& recorder, int blockFrames) {
  std::string bytes;
  const size_t blockSamples = static_cast<size_t>(blockFrames) * 2;
  for (int b = 0; b < recorder.blocks.load(); ++b)
    bytes.append(reinterpret_cast<const char*>(&recorder.samples[b * blockSamples]),
                 static_cast<size_t>(recorder.frames[b]) * 4);
  return bytes;
}

TEST_F(DiskDevice, TheTapSeesEveryBlockTheDeviceGets) {
  writeModuleFile("msx/TUNE00.XM", writeXm(XmTune{}));
  SoundLayer* layer = createSoundLayer();
  layer->setOutput(kOutputDevice);
  // The tap is in place before the first block is mixed.
  ASSERT_TRUE(layer->init(44100, 32, 0)) << soundErrorText(layer->lastError());
  const int frames = layer->mixBlockLength();
  // Recorded from the tune's first block on, which the device gets once.
  BlockRecorder recorder(512, frames, true);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &recorder);
  SoundModule* song = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(song, nullptr);
  layer->setTapActive(tap, true);
  layer->playModule(song);
  ASSERT_TRUE(waitUntil([&] { return layer->isModuleFinished(song); }));
  layer->close();
  const std::string tapped = recordedBytes(recorder, frames);
  const std::string device = deviceBytes();
  // The tapped stream is the device's from the tune's first block on, up to
  // the last block or the one before (closing may stop the device before it
  // writes the block in hand).
  ASSERT_GT(tapped.size(), static_cast<size_t>(frames) * 4 * 4);
  const size_t at = device.find(tapped.substr(0, static_cast<size_t>(frames) * 4 * 4));
  ASSERT_NE(at, std::string::npos) << "the device never got the tapped blocks";
  EXPECT_EQ(at % (static_cast<size_t>(frames) * 4), 0u);
  const std::string deviceFromThere = device.substr(at);
  const size_t common = std::min(deviceFromThere.size(), tapped.size());
  EXPECT_LE(tapped.size() - common, static_cast<size_t>(frames) * 4);
  EXPECT_TRUE(deviceFromThere.compare(0, common, tapped, 0, common) == 0) << "the device got other sound";
  bool sound = false;
  for (char c : tapped) sound = sound || c != 0;
  EXPECT_TRUE(sound);
  destroySoundLayer(layer);
}

TEST_F(DiskDevice, TheDeviceGetsTheBlockTheLastTapHandsOn) {
  SoundLayer* layer = createSoundLayer();
  layer->setOutput(kOutputDevice);
  ASSERT_TRUE(layer->init(44100, 32, 0)) << soundErrorText(layer->lastError());
  static int16_t replacement[2 * kDefaultMixBlockFrames];
  for (int16_t& v : replacement) v = 1234;
  CountingTap counter;
  auto replace = [](void* block, int frames, void*) -> void* { return replacement; };
  TapUnit* replacing = layer->createTap(replace, 900, nullptr);
  TapUnit* counting = layer->createTap(&CountingTap::tap, 950, &counter);
  layer->setTapActive(replacing, true);
  layer->setTapActive(counting, true);
  ASSERT_TRUE(waitUntil([&] { return counter.calls.load() >= 4; }));
  layer->close();
  const std::string device = deviceBytes();
  std::string block(reinterpret_cast<const char*>(replacement), sizeof replacement);
  EXPECT_NE(device.find(block + block), std::string::npos) << "the replacement never reached the device";
  destroySoundLayer(layer);
}

}  // namespace
