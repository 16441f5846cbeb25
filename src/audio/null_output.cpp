// SPDX-License-Identifier: GPL-2.0-or-later
// The output for runs without a sound device. A thread mixes block after
// block at the pace a device would ask for them (1024 frames at 44100 Hz
// every 23.2 ms) and throws the sound away, so that everything that hangs
// on the mixer (the taps, "finished") keeps real time. The thread sleeps on
// a condition variable only so that stop() can wake it at once.
#include <chrono>

#include "audio/audio_local.h"
#include "core/alloc_tracker.h"

namespace audio {
namespace {

using Clock = std::chrono::steady_clock;

// When the thread falls this many blocks behind (a stalled machine), it
// starts counting again from now instead of racing to catch up.
constexpr int kMaxBlocksBehind = 4;

}  // namespace

void NullOutput::start(MixChain* chain) {
  chain_ = chain;
  block_ = static_cast<int16_t*>(TRACKED_MALLOC(chain->blockFrames() * 2 * static_cast<int>(sizeof(int16_t))));
  stopping_ = false;
  thread_ = std::thread(&NullOutput::run, this);
}

void NullOutput::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(wakeLock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  TRACKED_FREE(block_);
  block_ = nullptr;
  chain_ = nullptr;
}

void NullOutput::run() {
  const int frames = chain_->blockFrames();
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(frames) / chain_->rate()));
  Clock::time_point due = Clock::now() + period;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(wakeLock_);
      if (wake_.wait_until(hold, due, [this] { return stopping_; })) return;
    }
    chain_->renderBlock(block_, frames);
    due += period;
    const Clock::time_point now = Clock::now();
    if (now > due + kMaxBlocksBehind * period) due = now;
  }
}

}  // namespace audio
