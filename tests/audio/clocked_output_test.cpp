// SPDX-License-Identifier: GPL-2.0-or-later
// The clocked output: nothing is mixed until the caller asks, what is asked
// for arrives whole and in order through the taps, and the same module
// mixed twice gives the same samples. And the music player on it: the
// music moves only as far as the show says, and its meters read the start
// of the span it mixed last.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_test_util.h"
#include "audio/music_player.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "support/test_support.h"

namespace {

using namespace audio;

struct Mixed {
  std::vector<int16_t> out;     // what mixFrames handed back
  BlockRecorder recorder{64, kClockedBlockFrames, false};
};

// Mixes `frames` of TUNE00 on a fresh clocked layer.
void mixTune(int frames, Mixed* mixed) {
  SoundLayer* layer = startLayer(kOutputClocked);
  SoundModule* tune = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(tune, nullptr);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &mixed->recorder);
  layer->setTapActive(tap, true);
  ASSERT_TRUE(layer->playModule(tune));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(mixed->recorder.blocks.load(), 0) << "nothing is mixed before it is asked for";
  mixed->out.assign(static_cast<size_t>(frames) * 2, 0);
  EXPECT_TRUE(layer->mixFrames(mixed->out.data(), frames));
  layer->freeTap(tap);
  destroySoundLayer(layer);
}

TEST(ClockedOutput, MixesExactlyWhatIsAskedInBlocksTheTapsSee) {
  ScratchDir dir;
  writeModuleFile("msx/TUNE00.XM", writeXm(XmTune{}));
  Mixed a, b;
  mixTune(10000, &a);
  mixTune(10000, &b);
  // 10000 frames: two whole blocks and the rest.
  ASSERT_EQ(a.recorder.blocks.load(), 3);
  EXPECT_EQ(a.recorder.frames[0], kClockedBlockFrames);
  EXPECT_EQ(a.recorder.frames[1], kClockedBlockFrames);
  EXPECT_EQ(a.recorder.frames[2], 10000 - 2 * kClockedBlockFrames);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < a.recorder.frames[k] * 2; ++i)
      ASSERT_EQ(a.recorder.samples[k * kClockedBlockFrames * 2 + i], a.out[k * kClockedBlockFrames * 2 + i])
          << "the taps see what is handed back";
  int sounding = 0;
  for (int16_t s : a.out) sounding += s != 0 ? 1 : 0;
  EXPECT_GT(sounding, 1000) << "the tune is in the mix";
  EXPECT_EQ(a.out, b.out) << "the same module mixes to the same samples";
}

TEST(ClockedOutput, MixingIsRefusedOnTheOtherOutputsAndBeforeInit) {
  SoundLayer* layer = createSoundLayer();
  int16_t block[8] = {};
  EXPECT_FALSE(layer->mixFrames(block, 4));
  EXPECT_EQ(layer->lastError(), kSoundErrNotInitialized);
  destroySoundLayer(layer);
  layer = startLayer(kOutputNull);
  EXPECT_FALSE(layer->mixFrames(block, 4));
  EXPECT_EQ(layer->lastError(), kSoundErrInvalidParam);
  destroySoundLayer(layer);
  layer = startLayer(kOutputClocked);
  EXPECT_EQ(layer->mixBlockLength(), kClockedBlockFrames);
  EXPECT_TRUE(layer->mixFrames(nullptr, 5000)) << "a mix nobody keeps";
  destroySoundLayer(layer);
}

struct Received {
  long long frames = 0;
  int calls = 0;
  int largest = 0;
};

void receive(const int16_t*, int frames, void* context) {
  auto* r = static_cast<Received*>(context);
  r->frames += frames;
  ++r->calls;
  if (frames > r->largest) r->largest = frames;
}

TEST(ClockedMusic, MovesOnlyAsFarAsTheShowSaysAndHandsEverySpanOn) {
  ScratchDir dir;
  XmTune tune;
  tune.orders = 8;
  for (int i = 0; i <= 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "msx/TUNE%02d.XM", i);
    writeModuleFile(name, writeXm(tune));
  }
  setMusicClocked(true);
  Received received;
  setMusicSink(receive, &received);
  musicStart();
  EXPECT_EQ(received.frames, 0);
  // Thirty frames of a 30 fps export at the clocked rate (48 kHz, what a
  // video file carries): 1600 sound frames each, 48000 in all.
  EXPECT_EQ(musicRate(), 48000);
  for (int k = 1; k <= 30; ++k) musicPlayUntil(k / 30.0);
  EXPECT_EQ(received.frames, 48000);
  EXPECT_EQ(received.calls, 30);
  musicPlayUntil(0.5);
  EXPECT_EQ(received.frames, 48000) << "the music never goes back";
  // A 33 fps step is not a whole number of sound frames: the spans round
  // to the nearest frame of the running total, so nothing drifts.
  for (int k = 34; k <= 66; ++k) musicPlayUntil(k / 33.0);
  EXPECT_EQ(received.frames, 96000);
  musicPlayUntil(3.0);
  EXPECT_EQ(received.largest, kClockedBlockFrames) << "long spans come in blocks";
  EXPECT_EQ(received.frames, 3 * 48000);
  const float level = musicLevel();
  EXPECT_GE(level, 0.0f);
  EXPECT_EQ(musicLevel(), level) << "the meters do not move with the wall clock";
  musicStop();
  setMusicSink(nullptr, nullptr);
  setMusicClocked(false);
}

}  // namespace
