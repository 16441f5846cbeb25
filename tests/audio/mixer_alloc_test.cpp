// SPDX-License-Identifier: GPL-2.0-or-later
// The mixer thread allocates nothing while tunes play and taps run: not our
// chain, not the module player, not the taps' plumbing. The sanitizer's
// allocation hooks count every allocation and release made on the thread
// the taps run on (recognised by its kernel thread id, which the first tap
// records; a thread-local mark could be inherited by a later thread).
// Without a sanitizer runtime the hooks do not exist and the test is
// skipped. (libopenmpt itself allocates a little once when a song reaches
// its end; the tune here is stopped long before that.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "audio/audio_test_util.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "support/test_support.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace {

using namespace audio;

std::atomic<pid_t> g_mixerThread{0};
std::atomic<bool> g_counting{false};
std::atomic<int> g_mixerAllocations{0};
std::atomic<int> g_mixerReleases{0};

void onMalloc(const volatile void*, size_t) {
  if (g_counting.load() && gettid() == g_mixerThread.load()) g_mixerAllocations.fetch_add(1);
}

void onFree(const volatile void*) {
  if (g_counting.load() && gettid() == g_mixerThread.load()) g_mixerReleases.fetch_add(1);
}

// Hooks cannot be removed once installed; they are installed once per
// process and count only while a test has counting switched on.
void installHooksOnce() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
  (void)installed;
}

// First in the chain: marks the thread, and counts blocks.
void* markThread(void* block, int, void* context) {
  g_mixerThread.store(gettid());
  static_cast<std::atomic<int>*>(context)->fetch_add(1);
  return block;
}

class MixerAllocations : public ::testing::TestWithParam<int> {};

TEST_P(MixerAllocations, NoneWhileTunesPlayAndTapsRun) {
  if (__sanitizer_install_malloc_and_free_hooks == nullptr) GTEST_SKIP() << "no sanitizer allocation hooks";
  ScratchDir dir;
  XmTune longTune;
  longTune.speed = 31;
  longTune.bpm = 32;  // many seconds
  writeModuleFile("msx/TUNE00.XM", writeXm(longTune));
  SoundLayer* layer = startLayer(GetParam());
  std::atomic<int> blocks{0};
  BlockRecorder recorder(64, layer->mixBlockLength(), false);
  TapUnit* marker = layer->createTap(&markThread, 0, &blocks);
  TapUnit* tap = layer->createTap(&BlockRecorder::tap, 301, &recorder);
  SoundModule* song = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(song, nullptr);
  layer->setTapActive(marker, true);
  layer->setTapActive(tap, true);
  ASSERT_TRUE(waitUntil([&] { return blocks.load() >= 2; }));  // the thread is marked
  installHooksOnce();
  g_mixerAllocations.store(0);
  g_mixerReleases.store(0);
  g_counting.store(true);
  auto blocksPass = [&](int count) {
    const int until = blocks.load() + count;
    return waitUntil([&] { return blocks.load() >= until; });
  };
  // Playing as the music player sets it up, then stopped, then silence.
  layer->playModule(song);
  layer->setPanSeparation(song, 0.15f);
  layer->setMasterVolume(song, 200);
  ASSERT_TRUE(blocksPass(20));
  layer->stopModule(song);
  ASSERT_TRUE(blocksPass(3));
  layer->setTapActive(marker, false);
  g_counting.store(false);
  EXPECT_EQ(g_mixerAllocations.load(), 0);
  EXPECT_EQ(g_mixerReleases.load(), 0);
  destroySoundLayer(layer);
}

INSTANTIATE_TEST_SUITE_P(Outputs, MixerAllocations, ::testing::Values(kOutputNull, kOutputDevice),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == kOutputNull ? "NullOutput" : "Device");
                         });

}  // namespace
