// SPDX-License-Identifier: GPL-2.0-or-later
// Stereo separation and master volume reach the module player: the same
// tune is rendered under different settings and the tapped blocks compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "support/test_support.h"

namespace {

using namespace audio;

constexpr int kBlocks = 4;
constexpr int kUnset = -1;

struct Settings {
  float separation = kUnset;
  int volume = kUnset;
  int16_t earlyFill = 0;  // written into every block before the music by a tap
};

void* fillBlock(void* block, int frames, void* context) {
  const int16_t value = *static_cast<const int16_t*>(context);
  auto* samples = static_cast<int16_t*>(block);
  for (int i = 0; i < frames * 2; ++i) samples[i] = value;
  return block;
}

// The tune's first kBlocks blocks as the tap after the music sees them.
// The tap is active before the tune starts, and a start happens between two
// blocks, so the first block with sound is the tune's first block.
std::vector<int16_t> render(const XmTune& tune, Settings settings) {
  ScratchDir dir;
  writeModuleFile("tune.xm", writeXm(tune));
  SoundLayer* layer = startLayer(kOutputNull);
  BlockRecorder recorder(kBlocks, layer->mixBlockLength(), true);
  recorder.silenceValue = settings.earlyFill;
  if (settings.earlyFill != 0)
    layer->setTapActive(layer->createTap(&fillBlock, kTapPriorityMusic - 1, &settings.earlyFill), true);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &recorder);
  SoundModule* song = layer->loadModule("tune.xm");
  EXPECT_NE(song, nullptr);
  if (settings.separation != kUnset) layer->setPanSeparation(song, settings.separation);
  if (settings.volume != kUnset) layer->setMasterVolume(song, settings.volume);
  layer->setTapActive(tap, true);
  layer->playModule(song);
  if (settings.volume == 0) {
    // Nothing will be heard: wait for the end instead.
    EXPECT_TRUE(waitUntil([&] { return layer->isModuleFinished(song); }));
    layer->close();
  } else {
    EXPECT_TRUE(waitUntil([&] { return recorder.blocks.load() == kBlocks; }));
    layer->close();
  }
  destroySoundLayer(layer);
  // Only the blocks heard: none for a tune that stayed silent.
  recorder.samples.resize(recorder.samples.size() / kBlocks * static_cast<size_t>(recorder.blocks.load()));
  return recorder.samples;
}

double sumAbs(const std::vector<int16_t>& s) {
  double total = 0;
  for (int16_t v : s) total += std::abs(v);
  return total;
}

// Sums of |left - right| and |left + right| over all frames.
void sideAndMid(const std::vector<int16_t>& s, double* side, double* mid) {
  *side = *mid = 0;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    *side += std::abs(s[i] - s[i + 1]);
    *mid += std::abs(s[i] + s[i + 1]);
  }
}

XmTune hardLeft() {
  XmTune tune;
  tune.samplePanning = 0;
  return tune;
}

TEST(SoundMixSettings, FullVolumeIsUnityGain) {
  const std::vector<int16_t> untouched = render(XmTune{}, {});
  const std::vector<int16_t> full = render(XmTune{}, {kUnset, 255});
  EXPECT_GT(sumAbs(untouched), 0);
  EXPECT_EQ(untouched, full);
}

TEST(SoundMixSettings, VolumeScalesTheAmplitude) {
  const double full = sumAbs(render(XmTune{}, {kUnset, 255}));
  const struct {
    int volume;
  } cases[] = {{128}, {64}, {200}};
  for (const auto& c : cases) {
    const double ratio = sumAbs(render(XmTune{}, {kUnset, c.volume})) / full;
    EXPECT_NEAR(ratio, c.volume / 255.0, 0.02) << "volume " << c.volume;
  }
}

// Units before the music write into the block the modules are summed into.
TEST(SoundMixSettings, WhatAnEarlyTapWritesIsMixedUnderTheMusic) {
  const std::vector<int16_t> plain = render(XmTune{}, {});
  const std::vector<int16_t> raised = render(XmTune{}, {kUnset, kUnset, 1000});
  ASSERT_EQ(plain.size(), raised.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(raised[i], plain[i] + 1000) << "sample " << i;
}

TEST(SoundMixSettings, VolumeZeroIsSilentAndTheLeastVolumeAboveItIsHeard) {
  EXPECT_TRUE(render(XmTune{}, {kUnset, 0}).empty()) << "a muted tune was heard";
  EXPECT_GT(sumAbs(render(XmTune{}, {kUnset, 1})), 0);
}

TEST(SoundMixSettings, SeparationZeroIsMono) {
  const std::vector<int16_t> mono = render(hardLeft(), {0.0f, kUnset});
  ASSERT_GT(sumAbs(mono), 0);
  for (size_t i = 0; i + 1 < mono.size(); i += 2) ASSERT_LE(std::abs(mono[i] - mono[i + 1]), 1) << "frame " << i / 2;
}

// A hard-left source: at full separation the right channel is silent, so
// |left - right| equals |left + right|; narrower separation shrinks the
// difference in proportion while the sum (the loudness) stays.
TEST(SoundMixSettings, SeparationScalesTheStereoDifference) {
  const struct {
    float separation;
  } cases[] = {{1.0f}, {0.5f}, {0.15f}};
  for (const auto& c : cases) {
    double side, mid;
    sideAndMid(render(hardLeft(), {c.separation, kUnset}), &side, &mid);
    ASSERT_GT(mid, 0);
    EXPECT_NEAR(side / mid, c.separation, 0.01) << "separation " << c.separation;
  }
}

TEST(SoundMixSettings, FullSeparationIsThePlayersDefault) {
  EXPECT_EQ(render(hardLeft(), {1.0f, kUnset}), render(hardLeft(), {}));
}

}  // namespace
