// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the sound layer: the loaded module record, the mixing chain shared
// by both outputs, and the two outputs. Nothing outside src/audio includes
// this file.
//
// Threads: the main thread changes the chain (modules started and stopped,
// taps added, activated and freed, volume and separation) under the chain's
// lock; the mixer thread (SDL's audio thread, or the null output's own
// thread) renders one block at a time under the same lock. The main thread
// holds it only for a few assignments or one libopenmpt setter, never while
// reading files or creating modules, so the mixer thread never waits long.
// The mixer thread allocates nothing: every buffer exists before it starts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/sound_layer.h"

struct openmpt_module;

namespace audio {

struct SoundModule {
  openmpt_module* player = nullptr;
  bool playing = false;   // in the chain's playing list
  bool finished = false;  // a read returned no frames since the last start
  bool muted = false;     // master volume 0
};

struct TapUnit {
  TapCallback callback = nullptr;
  void* context = nullptr;
  int priority = 0;
  int order = 0;  // creation count: ties of priority keep creation order
  bool used = false;
  bool active = false;
};

constexpr int kMaxPlayingModules = 4;

// The mixing chain: taps before the music, the playing modules summed and
// clipped, taps after the music. Both outputs call renderBlock.
class MixChain {
 public:
  // Buffers for blocks of up to `blockFrames` frames at `rate` Hz, tracked.
  void start(int rate, int blockFrames);
  void stop();  // frees the buffers; the output must be stopped first
  int blockFrames() const { return blockFrames_; }
  int rate() const { return rate_; }

  // Mixer thread: fills `out` with `frames` stereo frames (at most
  // blockFrames()).
  void renderBlock(int16_t* out, int frames);

  // Main thread; the lock is taken inside.
  TapUnit* addTap(TapCallback callback, int priority, void* context);
  bool setTapActive(TapUnit* unit, bool active);
  bool freeTap(TapUnit* unit);
  void freeAllTaps();
  bool ownsTap(const TapUnit* unit);
  bool startModule(SoundModule* module);  // false: no free playing slot
  void stopModule(SoundModule* module);
  bool isFinished(SoundModule* module);
  void setMuted(SoundModule* module, bool muted);
  void setRenderParam(SoundModule* module, int param, int value);

 private:
  void runTaps(int16_t** block, int frames, bool beforeMusic);
  void mixModules(int16_t* block, int frames);
  void sortTaps();

  std::mutex lock_;
  int rate_ = 0;
  int blockFrames_ = 0;
  int16_t* chainBlock_ = nullptr;  // the block the chain starts with
  int16_t* moduleBlock_ = nullptr; // one module's rendering
  int32_t* sum_ = nullptr;         // the sum before clipping
  TapUnit taps_[kMaxTapUnits];
  TapUnit* tapOrder_[kMaxTapUnits] = {};  // used units by priority
  int tapCount_ = 0;
  int tapsMade_ = 0;
  SoundModule* playing_[kMaxPlayingModules] = {};
};

// A mixing thread with no device behind it, paced by the clock to the rate.
class NullOutput {
 public:
  void start(MixChain* chain);
  void stop();

 private:
  void run();

  MixChain* chain_ = nullptr;
  int16_t* block_ = nullptr;
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

// The system's sound device through SDL audio.
class DeviceOutput {
 public:
  // Opens device `driver` (0: the default, n: SDL's n-th device) for 16-bit
  // stereo at `rate` Hz in blocks of `blockFrames`; returns the frames per
  // block obtained, or 0 when there is no working device. The device starts
  // paused, so nothing is mixed before start().
  int open(int driver, int rate, int blockFrames);
  void start(MixChain* chain);
  void close();

 private:
  static void callback(void* self, unsigned char* stream, int bytes);

  MixChain* chain_ = nullptr;
  uint32_t device_ = 0;
  bool subsystemStarted_ = false;
};

// Reads and checks a module file and makes its player; null with a code.
SoundModule* loadModuleFile(const char* name, int* error);
void releaseModule(SoundModule* module);

}  // namespace audio
