// SPDX-License-Identifier: GPL-2.0-or-later
// Playing tunes to their end on both outputs: the null output, and the
// device output on SDL's dummy driver (the test environment sets
// SDL_AUDIODRIVER=dummy), which calls back at the real-time pace.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio_test_util.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "support/test_support.h"

namespace {

using namespace audio;

// Plays small generated XM tunes through the sound layer and judges the result by return values,
// the last error and the samples a tap recorded. The SoundPlayback cases run once for each output,
// while the others choose their output themselves. A recorder is filled on the mixer thread, so
// each test frees its tap or closes the layer before it reads the samples. The later tests cover a
// device that cannot be opened, calls made on the wrong side of init, and bad arguments.
bool anySound(const BlockRecorder& recorder) {
  for (int16_t v : recorder.samples)
    if (v != 0) return true;
  return false;
}

// Frames from the first sample with sound to the last one, inclusive.
int soundingFrames(const BlockRecorder& recorder) {
  // -1 stands for "no sound yet", since frame 0 is a valid first frame.
  int first = -1, last = -1;
  for (size_t i = 0; i < recorder.samples.size(); ++i) {
    if (recorder.samples[i] == 0) continue;
    // Left and right samples alternate, so two indexes share a frame: samples 10 and 11 both
    // belong to frame 5.
    if (first < 0) first = static_cast<int>(i / 2);
    last = static_cast<int>(i / 2);
  }
  // Silent gaps between the two ends count as well. With sound first at sample 4 and last at
  // sample 9, the frames are 2 and 4, which gives 3.
  return first < 0 ? 0 : last - first + 1;
}

class SoundPlayback : public ::testing::TestWithParam<int> {};

TEST_P(SoundPlayback, StartsWithTheSixteenBitMixerAndItsBlockLength) {
  SoundLayer* layer = startLayer(GetParam());
  EXPECT_EQ(layer->mixer(), kMixer16Bit);
  EXPECT_EQ(layer->mixBlockLength(), kDefaultMixBlockFrames);
  EXPECT_EQ(layer->lastError(), kSoundOk);
  destroySoundLayer(layer);
}

TEST_P(SoundPlayback, TunePlaysToItsEndAndThenReportsFinished) {
  ScratchDir dir;
  writeModuleFile("msx/TUNE00.XM", writeXm(XmTune{}));
  SoundLayer* layer = startLayer(GetParam());
  BlockRecorder recorder(256, layer->mixBlockLength(), false);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &recorder);
  ASSERT_NE(tap, nullptr);
  SoundModule* song = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(song, nullptr) << soundErrorText(layer->lastError());
  // Units start inactive. This one is switched on before the tune starts, because missing the
  // first blocks would shorten the measured length and could break the lower bound below.
  ASSERT_TRUE(layer->setTapActive(tap, true));
  ASSERT_TRUE(layer->playModule(song));
  EXPECT_TRUE(layer->setPanSeparation(song, 0.15f));
  EXPECT_TRUE(layer->setMasterVolume(song, 255));
  EXPECT_TRUE(waitUntil([&] { return layer->isModuleFinished(song); }));
  layer->freeTap(tap);
  EXPECT_TRUE(anySound(recorder)) << "the tune was never heard by the tap";
  // Played once: its 16 rows of 2 ticks at 255 BPM last 0.3137 s, and the
  // last note rings out a little past that; a second pass would double it.
  const double tuneFrames = 16 * 2 * 2.5 / 255 * 44100;
  // tuneFrames is about 13835, so lengths from 13836 to 20752 frames pass, while two passes would
  // take about 27670.
  EXPECT_GE(soundingFrames(recorder), tuneFrames);
  EXPECT_LT(soundingFrames(recorder), tuneFrames * 1.5);
  for (int i = 0; i < recorder.blocks.load(); ++i) EXPECT_EQ(recorder.frames[i], layer->mixBlockLength());
  EXPECT_TRUE(layer->isModuleFinished(song));  // and it stays so
  layer->freeModule(song);
  destroySoundLayer(layer);
}

TEST_P(SoundPlayback, AStoppedTuneIsNotFinishedAndFallsSilent) {
  ScratchDir dir;
  XmTune longTune;
  // 64 rows of 31 ticks at 2.5 / 32 s each make 155 s, so the tune cannot end by itself before the
  // stop.
  longTune.rows = 64;
  longTune.speed = 31;
  longTune.bpm = 32;  // about 150 s
  writeModuleFile("msx/TUNE01.XM", writeXm(longTune));
  SoundLayer* layer = startLayer(GetParam());
  BlockRecorder heard(4, layer->mixBlockLength(), true);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &heard);
  layer->setTapActive(tap, true);
  SoundModule* song = layer->loadModule("msx/TUNE01.XM");
  ASSERT_NE(song, nullptr);
  ASSERT_TRUE(layer->playModule(song));
  // Waits until a block has been recorded, so that the stop hits a tune the mixer is already
  // working on.
  ASSERT_TRUE(waitUntil([&] { return heard.blocks.load() > 0; }));
  ASSERT_TRUE(layer->stopModule(song));
  layer->freeTap(tap);
  // A fresh recorder keeps blocks mixed before the stop out of the silence check.
  BlockRecorder after(3, layer->mixBlockLength(), false);
  layer->setTapActive(layer->createTap(&BlockRecorder::tap, 301, &after), true);
  // Testing for equality relies on the count staying at the recorder's capacity of 3; a count that
  // ran on could pass 3 between two polls.
  ASSERT_TRUE(waitUntil([&] { return after.blocks.load() == 3; }));
  // Stopped long before its end: not "finished", which would make the
  // playlist move on as if the tune had played out.
  EXPECT_FALSE(layer->isModuleFinished(song));
  // This unit's handle was not kept, so closing the layer is what ends its callbacks before the
  // samples are read.
  layer->close();
  EXPECT_FALSE(anySound(after));
  destroySoundLayer(layer);
}

// Tunes play side by side up to the chain's limit; one more is refused.
TEST(SoundPlaybackLimits, MoreTunesThanPlayingSlotsFailToPlay) {
  ScratchDir dir;
  XmTune longTune;
  longTune.speed = 31;
  longTune.bpm = 32;  // none ends while the test runs
  writeModuleFile("msx/TUNE00.XM", writeXm(longTune));
  SoundLayer* layer = startLayer(kOutputNull);
  // Has to match the layer's own limit: with a larger number the loop below fails, with a smaller
  // one the extra tune plays.
  constexpr int kSlots = 4;
  SoundModule* songs[kSlots + 1];
  // All five loads must succeed, as only playing takes up a slot.
  for (SoundModule*& song : songs) {
    song = layer->loadModule("msx/TUNE00.XM");
    ASSERT_NE(song, nullptr);
  }
  for (int i = 0; i < kSlots; ++i) EXPECT_TRUE(layer->playModule(songs[i])) << i;
  EXPECT_FALSE(layer->playModule(songs[kSlots]));
  EXPECT_EQ(layer->lastError(), kSoundErrPlay);
  EXPECT_STREQ(soundErrorText(layer->lastError()), "Playing the sound failed.");
  // A freed tune gives its slot back.
  layer->freeModule(songs[0]);
  // The tune refused above is played again without reloading, so a refusal must leave the module
  // usable.
  EXPECT_TRUE(layer->playModule(songs[kSlots]));
  destroySoundLayer(layer);
}

// The suffix must be unique for each value. A third output added here would also be called
// "Device", and GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Outputs, SoundPlayback, ::testing::Values(kOutputNull, kOutputDevice),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == kOutputNull ? "NullOutput" : "Device");
                         });

// ---------------------------------------------------------------- no device

TEST(SoundDevice, WithoutAWorkingDeviceInitFailsWithTheOutputError) {
  // Must be in place before init, because SDL reads this variable when it opens its audio
  // subsystem.
  ScopedEnv noDriver("SDL_AUDIODRIVER", "vexmont-no-such-driver");
  SoundLayer* layer = createSoundLayer();
  layer->setOutput(kOutputDevice);
  layer->setDriver(kDriverDefault);
  layer->setMixer(kMixerQuality);
  EXPECT_FALSE(layer->init(44100, 32, 0));
  EXPECT_EQ(layer->lastError(), kSoundErrInit);
  EXPECT_STREQ(soundErrorText(layer->lastError()), "Error initializing output device.");
  EXPECT_EQ(layer->mixBlockLength(), 0);
  // Still before init: the null output needs no device.
  layer->close();
  // A failed init must not lock the choices: setOutput is accepted here, though it is refused
  // after an init that worked.
  EXPECT_TRUE(layer->setOutput(kOutputNull));
  EXPECT_TRUE(layer->init(44100, 32, 0));
  EXPECT_EQ(layer->mixBlockLength(), kDefaultMixBlockFrames);
  destroySoundLayer(layer);
}

TEST(SoundDevice, ADeviceNumberBeyondTheListFailsWithTheOutputError) {
  SoundLayer* layer = createSoundLayer();
  layer->setOutput(kOutputDevice);
  // The result of setDriver is not looked at; the bad number has to show up as a failing init.
  layer->setDriver(1000);
  EXPECT_FALSE(layer->init(44100, 32, 0));
  EXPECT_EQ(layer->lastError(), kSoundErrInit);
  destroySoundLayer(layer);
}

// ---------------------------------------------------------------- call order

TEST(SoundCallOrder, ChoicesAfterInitAndPlaybackBeforeInitAreRefused) {
  ScratchDir dir;
  writeModuleFile("msx/TUNE00.XM", writeXm(XmTune{}));
  SoundLayer* layer = createSoundLayer();
  // The calls happen while the array is being filled, in the order written, so the error read
  // after the loop is the one left once both were made.
  const struct {
    const char* what;
    bool ok;
  } before[] = {
      {"load", layer->loadModule("msx/TUNE00.XM") != nullptr},
      {"tap", layer->createTap(&BlockRecorder::tap, 301, nullptr) != nullptr},
  };
  for (const auto& call : before) {
    EXPECT_FALSE(call.ok) << call.what;
  }
  EXPECT_EQ(layer->lastError(), kSoundErrNotInitialized);
  layer->setOutput(kOutputNull);
  ASSERT_TRUE(layer->init(44100, 32, 0));
  const struct {
    const char* what;
    bool ok;
  } after[] = {
      {"output", layer->setOutput(kOutputDevice)},
      {"driver", layer->setDriver(0)},
      {"mixer", layer->setMixer(kMixerQuality)},
      {"init", layer->init(44100, 32, 0)},
  };
  for (const auto& call : after) {
    EXPECT_FALSE(call.ok) << call.what;
  }
  EXPECT_EQ(layer->lastError(), kSoundErrAlreadyInitialized);
  destroySoundLayer(layer);
}

TEST(SoundCallOrder, BadInitValuesAreInvalidParameters) {
  // Each row spoils one value and keeps the others at 44100, 32 and 0, which init accepts
  // elsewhere, so a refusal points to that value.
  const struct {
    int rate, channels;
    unsigned flags;
  } cases[] = {{0, 32, 0}, {-44100, 32, 0}, {44100, -1, 0}, {44100, 257, 0}, {44100, 32, 1}};
  for (const auto& c : cases) {
    // A new layer for each row keeps an earlier failure from affecting the next one.
    SoundLayer* layer = createSoundLayer();
    layer->setOutput(kOutputNull);
    EXPECT_FALSE(layer->init(c.rate, c.channels, c.flags)) << c.rate << " " << c.channels << " " << c.flags;
    EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
    destroySoundLayer(layer);
  }
}

TEST(SoundCallOrder, UnknownHandlesAreInvalidParameters) {
  SoundLayer* layer = startLayer(kOutputNull);
  int notAModule = 0;
  // A non-null address that loadModule never returned. The layer has to recognise its handles
  // without reading through them, since only an int lies behind this one.
  auto* stranger = reinterpret_cast<SoundModule*>(&notAModule);
  EXPECT_FALSE(layer->playModule(stranger));
  EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
  EXPECT_FALSE(layer->isModuleFinished(nullptr));
  EXPECT_FALSE(layer->setMasterVolume(nullptr, 255));
  EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
  destroySoundLayer(layer);
}

}  // namespace
