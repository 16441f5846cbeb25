// SPDX-License-Identifier: GPL-2.0-or-later
// The sound layer: the small sound library the music player talks to.
//
// It offers exactly what the player needs and nothing more: choosing the
// output, the device and the mixer, starting the mixer at a rate, loading
// XM modules and playing each once from its beginning, the stereo
// separation and volume of a module, and tap units: callbacks in the mixing
// chain that see every mixed block on the mixer thread.
//
// Lifecycle: make a layer, pick output/driver/mixer, init, load and play
// modules, create taps; close (or destroy) at the end. Every operation is
// called from the main thread. Taps run on the mixer thread.
//
// Errors are not raised here: a failing call returns false or null and
// leaves a code for lastError(); soundErrorText() gives the message the
// player shows. The player is written against the SoundLayer interface so
// that its tests can hand it a fake.
//
// Outputs:
//   kOutputDevice: the system's sound device (through SDL audio); init fails
//     with kSoundErrInit when there is none that works.
//   kOutputNull: no device; a mixing thread runs at the same real-time pace
//     and calls the taps with every block, so that "finished", meters and
//     level bars behave as with a device (headless and silent runs).
//   kOutputClocked: no device and no thread: nothing is mixed until the
//     caller asks for it with mixFrames, so the music advances with the
//     caller's clock (video export, runs that must repeat exactly). Blocks
//     are kClockedBlockFrames long.
//
// Mixed blocks are interleaved stereo frames of signed 16-bit samples, left
// first, at the rate given to init, at most mixBlockLength() frames long.
#pragma once

#include <cstdint>

namespace audio {

// ---------------------------------------------------------------- error codes
// The codes lastError() reports; the texts are the messages the user sees.
enum SoundError : int {
  kSoundOk = 0,
  kSoundErrAlreadyInitialized = 1,  // a choice that must come before init
  kSoundErrNotInitialized = 2,      // an operation that needs init first
  kSoundErrInit = 3,                // no working output device
  kSoundErrDeviceInUse = 4,
  kSoundErrPlay = 5,                // no free playing slot for a module
  kSoundErrOutputFormat = 6,
  kSoundErrCooperativeLevel = 7,
  kSoundErrCreateBuffer = 8,
  kSoundErrFileNotFound = 9,
  kSoundErrFormat = 10,             // not an XM module
  kSoundErrFileBad = 11,            // an XM module that is cut short or damaged
  kSoundErrMemory = 12,
  kSoundErrVersion = 13,            // an XM version this layer does not play
  kSoundErrInvalidParam = 14,
  kSoundErrNoEax = 15,
  kSoundErrNoEax2 = 16,
  kSoundErrChannelAlloc = 17,
  kSoundErrRecord = 18,
  kSoundErrMediaPlayer = 19,
};

// The message for an error code; "Unknown error" for codes outside 0 to 19.
const char* soundErrorText(int code);

// ---------------------------------------------------------------- choices
constexpr int kOutputNull = 0;     // no device: real-time mixing thread
constexpr int kOutputClocked = 1;  // no device: mixed only when the caller asks
constexpr int kOutputDevice = 2;   // the system's sound device

// A tenth of a second at 48000 Hz (the clocked music's rate): one video
// frame's sound at 10 frames per second or more fits in one block, so the
// taps see it whole.
constexpr int kClockedBlockFrames = 4800;

constexpr int kDriverDefault = 0;  // the system's default device; n > 0: its n-th device

// Mixer ids. A request is a preference; mixer() reports the one in use,
// which fixes the layout of tapped blocks. This layer always mixes to
// 16-bit stereo, so mixer() is kMixer16Bit after init.
constexpr int kMixerAuto = 0;
constexpr int kMixer32BitInt = 1;   // blocks of two 32-bit integers per frame
constexpr int kMixer16Bit = 2;      // blocks of two signed 16-bit integers per frame
constexpr int kMixerQuality = 4;    // the best quality mixer, chosen by the layer
constexpr int kMixer32BitFloat = 5; // blocks of two 32-bit floats per frame

constexpr int kDefaultMixBlockFrames = 1024;

// ---------------------------------------------------------------- taps
// Stages of the mixing chain by priority: taps below kTapPriorityMusic see
// the block before the modules are mixed into it (silence unless an earlier
// tap wrote something); taps from kTapPriorityMusic up see the mixed music.
// After the last tap the block is clipped and handed to the output.
constexpr int kTapPriorityMusic = 200;
constexpr int kTapPriorityMax = 999;
constexpr int kMaxTapUnits = 8;

// Called on the mixer thread for every mixed block while the unit is
// active: `block` holds `frames` stereo frames in the mixer's layout. The
// return value is the block the chain continues with (the same pointer to
// pass it on unchanged, or another writable block of the same size that
// stays valid until the next call; null counts as unchanged).
// A tap must stay short: it must not allocate, log, wait for the main
// thread or call back into the layer (the chain is locked while it runs).
using TapCallback = void* (*)(void* block, int frames, void* context);

struct SoundModule;  // a loaded module (opaque)
struct TapUnit;      // a tap in the mixing chain (opaque)

// ---------------------------------------------------------------- the layer
class SoundLayer {
 public:
  virtual ~SoundLayer() = default;

  // Choices made before init; after init they fail with
  // kSoundErrAlreadyInitialized (the player ignores these results).
  virtual bool setOutput(int output) = 0;
  virtual bool setDriver(int driver) = 0;
  virtual bool setMixer(int mixer) = 0;

  // Starts mixing at `mixRate` Hz with up to `maxChannels` software
  // channels (0 to 256); `flags` must be 0. False leaves a code for
  // lastError(): kSoundErrInit when the output device cannot be opened.
  virtual bool init(int mixRate, int maxChannels, unsigned flags) = 0;
  // Code of the most recent failed call; kSoundOk while nothing failed.
  virtual int lastError() const = 0;
  // The mixer in use after init (the layout of tapped blocks).
  virtual int mixer() const = 0;
  // Sample frames per mixed block after init; no tapped block is longer.
  virtual int mixBlockLength() const = 0;

  // A tap unit, created inactive, or null (bad priority or callback, no
  // free unit, not initialised). Units of equal priority run in creation
  // order. Once setTapActive(unit, false) or freeTap(unit) has returned the
  // callback is not running and is not called again.
  virtual TapUnit* createTap(TapCallback callback, int priority, void* context) = 0;
  virtual bool setTapActive(TapUnit* unit, bool active) = 0;
  virtual void freeTap(TapUnit* unit) = 0;

  // An XM module read whole from the data file `name` (case-blind names),
  // or null with kSoundErrFileNotFound, kSoundErrFormat, kSoundErrVersion,
  // kSoundErrFileBad or kSoundErrMemory.
  virtual SoundModule* loadModule(const char* name) = 0;
  // Plays from the beginning, once.
  virtual bool playModule(SoundModule* module) = 0;
  virtual bool stopModule(SoundModule* module) = 0;
  // Stops the module when playing and releases it.
  virtual void freeModule(SoundModule* module) = 0;
  // True once the module has played to its end (and not been restarted).
  virtual bool isModuleFinished(SoundModule* module) = 0;
  // 0 = mono, 1 = full stereo; values outside are clamped.
  virtual bool setPanSeparation(SoundModule* module, float separation) = 0;
  // 0 (silent) to 255 (unity gain); values outside are clamped.
  virtual bool setMasterVolume(SoundModule* module, int volume) = 0;

  // kOutputClocked: mixes the next `frames` stereo frames into `out` (null:
  // mixed, taps run, and thrown away), in blocks of at most
  // mixBlockLength(). False when the layer is not initialised on the
  // clocked output. Main thread.
  virtual bool mixFrames(int16_t* out, int frames) {
    (void)out;
    (void)frames;
    return false;
  }

  // Stops the output and the mixer thread, frees every tap and module still
  // held. The layer can be initialised again afterwards.
  virtual void close() = 0;
};

// The real layer: libopenmpt for the modules, SDL audio or the null output
// for the output. Tracked allocation; destroySoundLayer closes it first.
SoundLayer* createSoundLayer();
void destroySoundLayer(SoundLayer* layer);

}  // namespace audio
