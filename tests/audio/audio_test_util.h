// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the sound layer tests: waiting on the mixer thread without
// timing anything, an environment variable set for one test, and a tap
// that records mixed blocks into storage made before playback starts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_layer.h"

// Polls `done` until it holds; false only when `limit` passed first, which
// means the mixer stopped (the limit is far above any expected duration).
template <class Predicate>
bool waitUntil(Predicate done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Sets (or with null, removes) an environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string old_;
  bool hadOld_ = false;
};

// Records up to `maxBlocks` blocks (16-bit stereo). With skipSilence, the
// recording starts at the first block that holds anything but
// `silenceValue` in every sample. The storage is
// read by the test only after the tap was deactivated or freed (the layer's
// lock orders those reads after the tap's writes); `blocks` may be polled
// at any time.
struct BlockRecorder {
  BlockRecorder(int maxBlocks, int blockFrames, bool skipSilence)
      : samples(static_cast<size_t>(maxBlocks) * blockFrames * 2), frames(maxBlocks), maxBlocks(maxBlocks),
        skipSilence(skipSilence) {}

  static void* tap(void* block, int frameCount, void* context) {
    auto* self = static_cast<BlockRecorder*>(context);
    const auto* in = static_cast<const int16_t*>(block);
    if (!self->started && self->skipSilence) {
      bool silent = true;
      for (int i = 0; i < frameCount * 2 && silent; ++i) silent = in[i] == self->silenceValue;
      if (silent) return block;
    }
    self->started = true;
    const int index = self->blocks.load();
    if (index >= self->maxBlocks) return block;
    const size_t blockSamples = self->samples.size() / static_cast<size_t>(self->maxBlocks);
    for (int i = 0; i < frameCount * 2 && static_cast<size_t>(i) < blockSamples; ++i)
      self->samples[index * blockSamples + static_cast<size_t>(i)] = in[i];
    self->frames[static_cast<size_t>(index)] = frameCount;
    self->blocks.store(index + 1);
    return block;
  }

  std::vector<int16_t> samples;
  std::vector<int> frames;  // frames of each recorded block
  int maxBlocks;
  bool skipSilence;
  int16_t silenceValue = 0;
  bool started = false;
  std::atomic<int> blocks{0};
};

// The layer initialised on `output` at 44100 Hz, 32 channels.
audio::SoundLayer* startLayer(int output);
// Writes `bytes` to `path` in the current folder.
void writeModuleFile(const std::string& path, const std::string& bytes);
