// SPDX-License-Identifier: GPL-2.0-or-later
// The real sound layer: the order of calls (choices before init, playback
// after it), parameter checks and error codes, over the mixing chain, the
// two outputs and libopenmpt.
#include <libopenmpt/libopenmpt.h>

#include <cmath>

#include "audio/audio_local.h"
#include "core/alloc_tracker.h"

namespace audio {
namespace {

// Guards one mixing chain behind a flag: output and driver can be chosen only while it is down,
// and modules, taps and mixing are accepted only while it is up. init() starts the chain and then
// whatever drives it: a device, a timed thread, or, for clocked output, the caller through
// mixFrames(). Loaded modules sit in a fixed table that serves both to check pointers passed in
// and to release leftovers. close() takes everything down in reverse and allows a new init().
constexpr int kMinRate = 4000;
constexpr int kMaxRate = 192000;
constexpr int kMaxSoftwareChannels = 256;
constexpr int kMaxVolume = 255;

class ModuleSoundLayer final : public SoundLayer {
 public:
  // Safe to run after an explicit close() or a failed init(), since close() returns at once when
  // the layer is not up.
  ~ModuleSoundLayer() override { close(); }

  bool setOutput(int output) override {
    if (!choosable()) return false;
    if (output != kOutputNull && output != kOutputClocked && output != kOutputDevice)
      return fail(kSoundErrInvalidParam);
    output_ = output;
    return true;
  }
  bool setDriver(int driver) override {
    if (!choosable()) return false;
    if (driver < 0) return fail(kSoundErrInvalidParam);
    driver_ = driver;
    return true;
  }
  // Every request ends with the 16-bit mixer: the device takes 16-bit
  // stereo, and libopenmpt renders it directly.
  bool setMixer(int mixer) override { return choosable(); }

  bool init(int mixRate, int maxChannels, unsigned flags) override;
  int lastError() const override { return error_; }
  int mixer() const override { return initialised_ ? kMixer16Bit : kMixerAuto; }
  int mixBlockLength() const override { return initialised_ ? chain_.blockFrames() : 0; }

  TapUnit* createTap(TapCallback callback, int priority, void* context) override;
  bool setTapActive(TapUnit* unit, bool active) override {
    if (!initialised_) return fail(kSoundErrNotInitialized);
    return chain_.setTapActive(unit, active) || fail(kSoundErrInvalidParam);
  }
  void freeTap(TapUnit* unit) override {
    if (!initialised_) fail(kSoundErrNotInitialized);
    else if (!chain_.freeTap(unit)) fail(kSoundErrInvalidParam);
  }

  SoundModule* loadModule(const char* name) override;
  bool playModule(SoundModule* module) override;
  bool stopModule(SoundModule* module) override {
    if (!usable(module)) return false;
    chain_.stopModule(module);
    return true;
  }
  void freeModule(SoundModule* module) override;
  // False also covers a module that is not loaded, in which case an error code is recorded.
  bool isModuleFinished(SoundModule* module) override { return usable(module) && chain_.isFinished(module); }
  bool setPanSeparation(SoundModule* module, float separation) override;
  bool setMasterVolume(SoundModule* module, int volume) override;
  bool mixFrames(int16_t* out, int frames) override;
  void close() override;

 private:
  // Returns false so that a check can end in `return fail(code)` or `ok || fail(code)`. Success
  // does not reset error_, so the code is meaningful only right after a call has failed.
  bool fail(int code) {
    error_ = code;
    return false;
  }
  // The choices are frozen while the layer is up because close() uses output_ to decide which
  // output to stop.
  bool choosable() { return !initialised_ || fail(kSoundErrAlreadyInitialized); }
  bool usable(SoundModule* module) {
    if (!initialised_) return fail(kSoundErrNotInitialized);
    return isLoaded(module) || fail(kSoundErrInvalidParam);
  }
  // Compares addresses without dereferencing them, so a pointer already freed can be passed in and
  // is refused unless its address has been reused.
  bool isLoaded(const SoundModule* module) const {
    if (module == nullptr) return false;
    for (const SoundModule* loaded : modules_)
      if (loaded == module) return true;
    return false;
  }

  static constexpr int kMaxLoadedModules = 32;

  int output_ = kOutputDevice;
  int driver_ = kDriverDefault;
  int error_ = kSoundOk;
  bool initialised_ = false;
  MixChain chain_;
  NullOutput nullOutput_;
  DeviceOutput deviceOutput_;
  int16_t* discard_ = nullptr;  // clocked output: where a mix nobody keeps goes
  SoundModule* modules_[kMaxLoadedModules] = {};
};

bool ModuleSoundLayer::init(int mixRate, int maxChannels, unsigned flags) {
  if (initialised_) return fail(kSoundErrAlreadyInitialized);
  if (mixRate < kMinRate || mixRate > kMaxRate || maxChannels < 0 || maxChannels > kMaxSoftwareChannels || flags != 0)
    return fail(kSoundErrInvalidParam);
  int blockFrames = output_ == kOutputClocked ? kClockedBlockFrames : kDefaultMixBlockFrames;
  if (output_ == kOutputDevice) {
    // The device has the last word on the block length, and 0 means it could not be opened.
    blockFrames = deviceOutput_.open(driver_, mixRate, kDefaultMixBlockFrames);
    if (blockFrames == 0) {
      // Must be done here: initialised_ is still false, so the layer's own close() would skip the
      // device.
      deviceOutput_.close();
      return fail(kSoundErrInit);
    }
  }
  // The chain comes before the outputs, which read its block length and rate and may ask for a
  // block as soon as they start.
  chain_.start(mixRate, blockFrames);
  if (output_ == kOutputClocked)
    discard_ = static_cast<int16_t*>(TRACKED_MALLOC(blockFrames * 2 * static_cast<int>(sizeof(int16_t))));
  if (output_ == kOutputDevice)
    deviceOutput_.start(&chain_);
  else if (output_ == kOutputNull)
    nullOutput_.start(&chain_);
  initialised_ = true;
  return true;
}

TapUnit* ModuleSoundLayer::createTap(TapCallback callback, int priority, void* context) {
  if (!initialised_) {
    fail(kSoundErrNotInitialized);
    return nullptr;
  }
  if (callback == nullptr || priority < 0 || priority > kTapPriorityMax) {
    fail(kSoundErrInvalidParam);
    return nullptr;
  }
  TapUnit* unit = chain_.addTap(callback, priority, context);
  if (unit == nullptr) fail(kSoundErrMemory);
  return unit;
}

SoundModule* ModuleSoundLayer::loadModule(const char* name) {
  if (!initialised_) {
    fail(kSoundErrNotInitialized);
    return nullptr;
  }
  SoundModule** slot = nullptr;
  // No break, so the last free slot wins: the first module goes into slot 31. A full table is
  // refused before the file is read.
  for (SoundModule*& loaded : modules_)
    if (loaded == nullptr) slot = &loaded;
  if (slot == nullptr) {
    fail(kSoundErrMemory);
    return nullptr;
  }
  int code = kSoundOk;
  SoundModule* module = loadModuleFile(name, &code);
  if (module == nullptr) {
    fail(code);
    return nullptr;
  }
  *slot = module;
  return module;
}

// Rewinding happens while the module is out of the chain: a seek can take
// longer than the mixer should wait.
bool ModuleSoundLayer::playModule(SoundModule* module) {
  if (!usable(module)) return false;
  chain_.stopModule(module);
  openmpt_module_set_position_seconds(module->player, 0.0);
  return chain_.startModule(module) || fail(kSoundErrPlay);
}

void ModuleSoundLayer::freeModule(SoundModule* module) {
  if (!usable(module)) return;
  // The module leaves the chain before its player is destroyed, or the mixer could render from
  // freed memory.
  chain_.stopModule(module);
  for (SoundModule*& loaded : modules_)
    if (loaded == module) loaded = nullptr;
  releaseModule(module);
}

// 0..1 becomes libopenmpt's 0..100 percent (0.15: 15 percent).
bool ModuleSoundLayer::setPanSeparation(SoundModule* module, float separation) {
  if (!usable(module)) return false;
  const float clamped = separation < 0.0f ? 0.0f : separation > 1.0f ? 1.0f : separation;
  chain_.setRenderParam(module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, static_cast<int>(std::lround(clamped * 100.0f)));
  return true;
}

// 255 is unity gain (0 millibel); smaller volumes scale the amplitude by
// volume / 255, which libopenmpt takes as a gain in millibel. Volume 0 has
// no gain in millibel, so the chain leaves the module out of the sum.
bool ModuleSoundLayer::setMasterVolume(SoundModule* module, int volume) {
  if (!usable(module)) return false;
  const int clamped = volume < 0 ? 0 : volume > kMaxVolume ? kMaxVolume : volume;
  // A factor of 2000 because a millibel is a hundredth of a decibel, and amplitude takes 20 *
  // log10. Volume 128 gives 2000 * log10(128 / 255), about -599. Zero is kept away from the
  // logarithm, which would be minus infinity.
  const int millibel = clamped == 0 ? 0 : static_cast<int>(std::lround(2000.0 * std::log10(static_cast<double>(clamped) / kMaxVolume)));
  chain_.setMuted(module, clamped == 0);
  chain_.setRenderParam(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
  return true;
}

bool ModuleSoundLayer::mixFrames(int16_t* out, int frames) {
  if (!initialised_) return fail(kSoundErrNotInitialized);
  if (output_ != kOutputClocked || frames < 0) return fail(kSoundErrInvalidParam);
  const int blockFrames = chain_.blockFrames();
  while (frames > 0) {
    const int n = frames < blockFrames ? frames : blockFrames;
    // Splits the request so that no render exceeds the chain's block length: with blocks of 1024,
    // 2500 frames become 1024, 1024 and 452. A null `out` still renders, into discard_, so the
    // song moves on.
    chain_.renderBlock(out != nullptr ? out : discard_, n);
    if (out != nullptr) out += 2 * n;
    frames -= n;
  }
  return true;
}

void ModuleSoundLayer::close() {
  if (!initialised_) return;
  // The output first: once it has stopped, no block is being mixed.
  if (output_ == kOutputDevice)
    deviceOutput_.close();
  else if (output_ == kOutputNull)
    nullOutput_.stop();
  chain_.freeAllTaps();
  chain_.stop();
  if (discard_ != nullptr) TRACKED_FREE(discard_);
  discard_ = nullptr;
  // Modules the caller did not free are released here, so pointers to them are invalid after
  // close().
  for (SoundModule*& loaded : modules_) {
    if (loaded != nullptr) releaseModule(loaded);
    loaded = nullptr;
  }
  initialised_ = false;
}

}  // namespace

// The caller owns the layer and gives it back through destroySoundLayer(), which matches the
// tracked allocation.
SoundLayer* createSoundLayer() { return TRACKED_NEW(ModuleSoundLayer); }

void destroySoundLayer(SoundLayer* layer) { trackedDelete(layer); }

}  // namespace audio
