// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/fake_sound_layer.h"

#include <algorithm>
#include <cstdio>

using namespace audio;

namespace {

// Simulates a sound device by writing control calls to a text log and keeping modules and taps as
// records in two lists. A handle is the address of such a record cast to an opaque type, and calls
// taking one go through find, so an unknown or freed handle is logged as id 0. Freed records are
// only flagged: their addresses are not reused and ids, taken from the list size, do not repeat.
// Failures set by the test surface through init, loadModule and lastError.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Only compares addresses, so a stale handle is never dereferenced. The records sit behind
// unique_ptr and keep their address when the vector grows.
FakeSoundLayer::Module* FakeSoundLayer::find(SoundModule* module) const {
  for (const auto& m : modules_)
    if (reinterpret_cast<SoundModule*>(m.get()) == module && !m->freed) return m.get();
  return nullptr;
}

FakeSoundLayer::Tap* FakeSoundLayer::find(TapUnit* unit) const {
  for (const auto& t : taps_)
    if (reinterpret_cast<TapUnit*>(t.get()) == unit && !t->freed) return t.get();
  return nullptr;
}

// The mark lasts until playModule clears it; an unknown handle is ignored.
void FakeSoundLayer::finish(SoundModule* module) {
  if (Module* m = find(module)) m->finished = true;
}

// Searches newest first, so after loading one name twice the later live module is returned.
SoundModule* FakeSoundLayer::module(const std::string& name) const {
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
    if ((*it)->name == name && !(*it)->freed) return reinterpret_cast<SoundModule*>(it->get());
  return nullptr;
}

void* FakeSoundLayer::mixBlock(void* block, int frames) {
  // The list is fixed before the first callback runs, so taps created or switched by a callback
  // take effect with the next block.
  std::vector<Tap*> order;
  for (const auto& t : taps_)
    if (t->active && !t->freed) order.push_back(t.get());
  // Must be stable: taps_ is in creation order, and taps of equal priority have to keep it.
  std::stable_sort(order.begin(), order.end(), [](const Tap* a, const Tap* b) { return a->priority < b->priority; });
  for (Tap* t : order) {
    void* next = t->callback(block, frames, t->context);
    // A tap returning null leaves the current block in place for the next tap and for the caller.
    if (next != nullptr) block = next;
  }
  return block;
}

bool FakeSoundLayer::setOutput(int output) {
  record("output " + std::to_string(output));
  return true;
}

bool FakeSoundLayer::setDriver(int driver) {
  record("driver " + std::to_string(driver));
  return true;
}

bool FakeSoundLayer::setMixer(int mixer) {
  record("mixer " + std::to_string(mixer));
  return true;
}

bool FakeSoundLayer::init(int mixRate, int maxChannels, unsigned flags) {
  record("init " + std::to_string(mixRate) + " " + std::to_string(maxChannels) + " " + std::to_string(flags));
  if (initError == kSoundOk) return true;
  // Only a failure writes error_; a successful init leaves the earlier code standing.
  error_ = initError;
  return false;
}

TapUnit* FakeSoundLayer::createTap(TapCallback callback, int priority, void* context) {
  // The id is computed before the push, so the first tap gets 0 + 1 = 1, and 0 stays free to mean
  // "no such tap" in the log.
  taps_.push_back(std::make_unique<Tap>(Tap{static_cast<int>(taps_.size()) + 1, callback, priority, context}));
  record("tap " + std::to_string(priority) + " -> " + std::to_string(taps_.back()->id));
  return reinterpret_cast<TapUnit*>(taps_.back().get());
}

bool FakeSoundLayer::setTapActive(TapUnit* unit, bool active) {
  Tap* t = find(unit);
  // Logged before the null check, so a call with a freed handle still shows, as "tapActive 0 1".
  record("tapActive " + std::to_string(t ? t->id : 0) + " " + std::to_string(active ? 1 : 0));
  if (t == nullptr) return false;
  t->active = active;
  return true;
}

void FakeSoundLayer::freeTap(TapUnit* unit) {
  Tap* t = find(unit);
  record("tapFree " + std::to_string(t ? t->id : 0));
  if (t != nullptr) t->freed = true;
}

SoundModule* FakeSoundLayer::loadModule(const char* name) {
  // The entry is not consumed: loading this name keeps failing until the test erases it.
  const auto failure = loadErrors.find(name);
  if (failure != loadErrors.end()) {
    record(std::string("load ") + name + " -> null");
    // A failed load adds no record and so uses up no id.
    error_ = failure->second;
    return nullptr;
  }
  modules_.push_back(std::make_unique<Module>(Module{static_cast<int>(modules_.size()) + 1, name}));
  record(std::string("load ") + name + " -> " + std::to_string(modules_.back()->id));
  return reinterpret_cast<SoundModule*>(modules_.back().get());
}

bool FakeSoundLayer::playModule(SoundModule* module) {
  Module* m = find(module);
  record("play " + std::to_string(m ? m->id : 0));
  if (m != nullptr) m->finished = false;
  return m != nullptr;
}

bool FakeSoundLayer::stopModule(SoundModule* module) {
  Module* m = find(module);
  record("stop " + std::to_string(m ? m->id : 0));
  return m != nullptr;
}

void FakeSoundLayer::freeModule(SoundModule* module) {
  Module* m = find(module);
  record("free " + std::to_string(m ? m->id : 0));
  if (m != nullptr) m->freed = true;
}

// Asked every frame by a player: not recorded, or the log would be all
// questions.
bool FakeSoundLayer::isModuleFinished(SoundModule* module) {
  // An unknown or freed module reads as not finished.
  const Module* m = find(module);
  return m != nullptr && m->finished;
}

bool FakeSoundLayer::setPanSeparation(SoundModule* module, float separation) {
  Module* m = find(module);
  record("pan " + std::to_string(m ? m->id : 0) + " " + number(separation));
  return m != nullptr;
}

bool FakeSoundLayer::setMasterVolume(SoundModule* module, int volume) {
  Module* m = find(module);
  record("volume " + std::to_string(m ? m->id : 0) + " " + std::to_string(volume));
  return m != nullptr;
}

// Only logs; modules and taps keep their state and their handles still resolve.
void FakeSoundLayer::close() { record("close"); }
