// SPDX-License-Identifier: GPL-2.0-or-later
// One mixed block: taps that come before the music, every playing module
// rendered and summed, the sum clipped to 16 bits, then the taps that come
// after the music. The block that leaves the last tap goes to the output.
#include <libopenmpt/libopenmpt.h>

#include <cstring>

#include "audio/audio_local.h"
#include "core/alloc_tracker.h"

namespace audio {

// Holds the state that the main thread changes and the mixer thread turns into sound. Buffers are
// made here, with two samples for each frame, and must exist before the first renderBlock. Taps
// live in a fixed array, with a sorted list of pointers beside it that is rebuilt whenever a tap
// is added or freed. Modules occupy playing slots until they are stopped or run out. Changes are
// made under the same lock that renderBlock holds, so they take effect between blocks and not
// within one.
void MixChain::start(int rate, int blockFrames) {
  rate_ = rate;
  blockFrames_ = blockFrames;
  const int samples = blockFrames * 2;
  chainBlock_ = static_cast<int16_t*>(TRACKED_MALLOC(samples * static_cast<int>(sizeof(int16_t))));
  moduleBlock_ = static_cast<int16_t*>(TRACKED_MALLOC(samples * static_cast<int>(sizeof(int16_t))));
  sum_ = static_cast<int32_t*>(TRACKED_MALLOC(samples * static_cast<int>(sizeof(int32_t))));
}

// Takes no lock, so it relies on no block being rendered any more. Taps stay registered.
void MixChain::stop() {
  TRACKED_FREE(chainBlock_);
  TRACKED_FREE(moduleBlock_);
  TRACKED_FREE(sum_);
  chainBlock_ = moduleBlock_ = nullptr;
  sum_ = nullptr;
  blockFrames_ = 0;
  for (SoundModule*& module : playing_) {
    // If the flag stayed set, a later startModule would return early and the module would have no
    // slot.
    if (module != nullptr) module->playing = false;
    module = nullptr;
  }
}

void MixChain::renderBlock(int16_t* out, int frames) {
  // Held for the whole block, tap callbacks included. The mutex is not recursive, so a callback
  // must not call the methods of this class that lock it.
  std::lock_guard<std::mutex> hold(lock_);
  const size_t bytes = static_cast<size_t>(frames) * 2 * sizeof(int16_t);
  // The block starts as silence, so without taps the output is the music alone.
  std::memset(chainBlock_, 0, bytes);
  int16_t* block = chainBlock_;
  runTaps(&block, frames, true);
  mixModules(block, frames);
  runTaps(&block, frames, false);
  std::memcpy(out, block, bytes);
}

// Passes the block from tap to tap in sorted order. A tap may change it in place and return null,
// or return another buffer, which the next tap then receives. Such a buffer must hold the same
// number of stereo frames and stay valid until renderBlock has copied the result.
void MixChain::runTaps(int16_t** block, int frames, bool beforeMusic) {
  for (int i = 0; i < tapCount_; ++i) {
    const TapUnit* unit = tapOrder_[i];
    // Each of the two passes takes only its own side. A priority equal to kTapPriorityMusic counts
    // as after the music.
    if (!unit->active || (unit->priority < kTapPriorityMusic) != beforeMusic) continue;
    void* next = unit->callback(*block, frames, unit->context);
    if (next != nullptr) *block = static_cast<int16_t*>(next);
  }
}

// A module whose read gives fewer frames than asked has reached its end
// (it is played once); it leaves the playing list and counts as finished.
void MixChain::mixModules(int16_t* block, int frames) {
  const int samples = frames * 2;
  bool any = false;
  for (int i = 0; i < samples; ++i) sum_[i] = block[i];
  for (SoundModule*& module : playing_) {
    if (module == nullptr) continue;
    const size_t got = openmpt_module_read_interleaved_stereo(module->player, rate_, static_cast<size_t>(frames), moduleBlock_);
    // A short read that still gave frames is mixed below, and the module keeps its slot. It is
    // dropped and marked finished when a read gives none.
    if (got < static_cast<size_t>(frames)) {
      module->finished = got == 0;
      if (got == 0) {
        module->playing = false;
        module = nullptr;
        continue;
      }
    }
    // Tested after the read, so a muted module keeps moving through its tune and is not paused.
    if (module->muted) continue;
    // The 32-bit sum has ample room: the block and four modules at full level reach 5 * 32768 =
    // 163840.
    for (int i = 0; i < static_cast<int>(got) * 2; ++i) sum_[i] += moduleBlock_[i];
    any = true;
  }
  // Nothing was added, so the block already holds what the sum would give.
  if (!any) return;
  for (int i = 0; i < samples; ++i) {
    const int32_t v = sum_[i];
    // A sum of 40000 is stored as 32767; a plain cast would wrap it to a negative sample.
    block[i] = static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
  }
}

// ---------------------------------------------------------------- main thread

void MixChain::sortTaps() {
  // Rebuilds the list from the used flags, so freed units drop out. The caller must hold the lock.
  tapCount_ = 0;
  for (TapUnit& unit : taps_)
    if (unit.used) tapOrder_[tapCount_++] = &unit;
  // Insertion sort by (priority, creation order): a handful of units.
  for (int i = 1; i < tapCount_; ++i) {
    TapUnit* unit = tapOrder_[i];
    int j = i;
    for (; j > 0; --j) {
      const TapUnit* prev = tapOrder_[j - 1];
      // Equal priorities fall back to the creation count, since a freed place in taps_ can be
      // reused and array position does not show age.
      if (prev->priority < unit->priority || (prev->priority == unit->priority && prev->order < unit->order)) break;
      tapOrder_[j] = tapOrder_[j - 1];
    }
    tapOrder_[j] = unit;
  }
}

TapUnit* MixChain::addTap(TapCallback callback, int priority, void* context) {
  std::lock_guard<std::mutex> hold(lock_);
  for (TapUnit& unit : taps_) {
    if (unit.used) continue;
    // The unit starts inactive and is silent until setTapActive. The pointer returned stays good
    // because taps_ never moves; null means that every place is taken.
    unit = TapUnit{callback, context, priority, tapsMade_++, true, false};
    sortTaps();
    return &unit;
  }
  return nullptr;
}

bool MixChain::ownsTap(const TapUnit* unit) {
  std::lock_guard<std::mutex> hold(lock_);
  // Only addresses are compared until one matches, so a pointer from elsewhere is not followed.
  for (const TapUnit& mine : taps_)
    if (&mine == unit && mine.used) return true;
  return false;
}

bool MixChain::setTapActive(TapUnit* unit, bool active) {
  // ownsTap takes and releases the lock itself, so it has to be called before the lock is taken
  // here.
  if (!ownsTap(unit)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  unit->active = active;
  return true;
}

bool MixChain::freeTap(TapUnit* unit) {
  if (!ownsTap(unit)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  *unit = TapUnit{};
  // Needed at once, or tapOrder_ would still list the emptied unit.
  sortTaps();
  return true;
}

void MixChain::freeAllTaps() {
  std::lock_guard<std::mutex> hold(lock_);
  for (TapUnit& unit : taps_) unit = TapUnit{};
  sortTaps();
}

bool MixChain::startModule(SoundModule* module) {
  std::lock_guard<std::mutex> hold(lock_);
  // Cleared even for a module that is already playing. The player's position is not changed here.
  module->finished = false;
  if (module->playing) return true;
  for (SoundModule*& slot : playing_) {
    if (slot != nullptr) continue;
    slot = module;
    module->playing = true;
    return true;
  }
  return false;
}

void MixChain::stopModule(SoundModule* module) {
  // Waits for a block in progress, so once this returns the mixer no longer reads the module.
  std::lock_guard<std::mutex> hold(lock_);
  for (SoundModule*& slot : playing_)
    if (slot == module) slot = nullptr;
  module->playing = false;
}

bool MixChain::isFinished(SoundModule* module) {
  std::lock_guard<std::mutex> hold(lock_);
  return module->finished;
}

void MixChain::setMuted(SoundModule* module, bool muted) {
  std::lock_guard<std::mutex> hold(lock_);
  module->muted = muted;
}

void MixChain::setRenderParam(SoundModule* module, int param, int value) {
  // The lock keeps the setter from running while mixModules reads from the same player.
  std::lock_guard<std::mutex> hold(lock_);
  openmpt_module_set_render_param(module->player, param, value);
}

}  // namespace audio
