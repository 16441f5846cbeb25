// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/music_player.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/sound_layer.h"
#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kPlaylist[kTuneCount] = {
    "msx/TUNE00.XM", "msx/TUNE01.XM", "msx/TUNE02.XM", "msx/TUNE03.XM", "msx/TUNE04.XM", "msx/TUNE05.XM",
    "msx/TUNE06.XM", "msx/TUNE07.XM", "msx/TUNE08.XM", "msx/TUNE09.XM", "msx/TUNE10.XM",
};
constexpr int kTapPriority = 301;  // after the music is mixed, before the output
constexpr int kSpareBytes = 4096;  // lets a reader touch the frame just past the block

enum SampleFormat { kInt32Stereo = 1, kInt16Stereo = 2, kFloatStereo = 3 };

struct Player {
  audio::SoundLayer* layer = nullptr;
  bool ownsLayer = false;
  // -1 while nothing has been loaded, which makes musicStart load tune 0.
  int currentTune = -1;
  audio::SoundModule* song = nullptr;
  audio::TapUnit* dspUnit = nullptr;
  int dspBlockLength = 0;
  int sampleFormat = kInt16Stereo;
  // In bytes, without the spare bytes allocated behind it; the tap copies no more than this.
  int snapshotCapacity = 0;
  unsigned char* snapshot = nullptr;
  // Written by the tap on the mixer thread, read under the lock.
  int snapshotBytes = 0;
  int snapshotFrames = 0;
  int snapshotStampMs = 0;
  // Set last in musicStart and cleared first in musicStop; while it is 0 the level readers do not
  // touch the snapshot.
  int running = 0;
  // Clocked music: the mix buffer and how many sample frames were mixed.
  int16_t* clockedBlock = nullptr;
  long long framesMixed = 0;
};

Player g_player;
std::mutex g_snapshotLock;  // held only for one block copy or one read
audio::SoundLayer* g_injectedLayer = nullptr;
bool g_silent = false;
double (*g_clock)() = nullptr;
bool g_clocked = false;
MusicSink g_sink = nullptr;
void* g_sinkContext = nullptr;

// What the viewer reads when no sound device can be opened: the layer's own
// text, then how to play on such a machine.
constexpr const char* kNoDeviceMessage =
    "Error initializing output device.\nNo sound device could be opened: --silent plays the show without sound.";

// Keeps only the part within the second, 0 to 999 for a clock that is not negative: 12345.6 gives
// 345. playbackPosition undoes the wrap.
int msWithinSecond() {
  const double ms = g_clock != nullptr ? g_clock() : platform::clockMs();
  return static_cast<int>(static_cast<long long>(ms) % 1000);
}

int bytesPerFrame(int format) { return format == kInt16Stereo ? 4 : 8; }

[[noreturn]] void soundFatal() { FATAL(audio::soundErrorText(g_player.layer->lastError())); }

// Runs on the mixer thread: copies the block, never changes it.
void* tap(void* block, int frames, void*) {
  Player& p = g_player;
  const int bytes = frames * bytesPerFrame(p.sampleFormat);
  const int copied = bytes < p.snapshotCapacity ? bytes : p.snapshotCapacity;
  // Samples, length and time stamp change under one lock, so a reader cannot pair a new block with
  // an old stamp.
  std::lock_guard<std::mutex> hold(g_snapshotLock);
  if (copied > 0) std::memcpy(p.snapshot, block, static_cast<size_t>(copied));
  p.snapshotBytes = copied;
  p.snapshotStampMs = msWithinSecond();
  const int kept = frames < p.dspBlockLength ? frames : p.dspBlockLength;
  p.snapshotFrames = kept < 0 ? 0 : kept;
  return block;
}

// Stops and frees the old song before loading the next, so the player holds one song at a time. A
// failed load ends the program, so callers need no check. Needs the layer that musicStart sets.
void loadAndPlay(int index) {
  Player& p = g_player;
  p.currentTune = index;
  if (p.song != nullptr) {
    p.layer->stopModule(p.song);
    p.layer->freeModule(p.song);
    p.song = nullptr;
  }
  {
    ReadingFile reading(kPlaylist[index]);
    p.song = p.layer->loadModule(kPlaylist[index]);
    if (p.song == nullptr) soundFatal();
  }
  p.layer->playModule(p.song);
  p.layer->setPanSeparation(p.song, 0.15f);
  p.layer->setMasterVolume(p.song, 255);
}

int formatOfMixer(int mixer) {
  if (mixer == audio::kMixer32BitInt) return kInt32Stereo;
  if (mixer == audio::kMixer32BitFloat) return kFloatStereo;
  return kInt16Stereo;
}

// One channel's level, 0..1, of frame `k` of the snapshot.
float channelLevel(int k, int channel) {
  // The samples are copied out with memcpy because the snapshot is a plain byte buffer.
  const unsigned char* frame = g_player.snapshot + static_cast<size_t>(k) * bytesPerFrame(g_player.sampleFormat);
  float value = 0.0f;
  switch (g_player.sampleFormat) {
    case kInt32Stereo: {
      int32_t s;
      std::memcpy(&s, frame + 4 * channel, 4);
      value = static_cast<float>(s);
      break;
    }
    case kFloatStereo:
      std::memcpy(&value, frame + 4 * channel, 4);
      break;
    default: {
      int16_t s;
      std::memcpy(&s, frame + 2 * channel, 2);
      value = static_cast<float>(s);
    }
  }
  // The sign is dropped after the conversion to float, where -32768 has a positive counterpart; in
  // 16-bit stereo it gives 1.0, and 16384 gives 0.5.
  value = value < 0 ? -value : value;
  value *= 1.0f / 32768.0f;
  return value > 1.0f ? 1.0f : value;
}

}  // namespace

// The layer, silent and clocked choices are read by musicStart, so they must be set before it.
// Clocked output takes precedence over silent.
void setMusicSoundLayer(audio::SoundLayer* layer) { g_injectedLayer = layer; }
void setMusicSilent(bool silent) { g_silent = silent; }
void setMusicClock(double (*clockMs)()) { g_clock = clockMs; }
void setMusicClocked(bool clocked) { g_clocked = clocked; }
bool musicClocked() { return g_clocked; }
int musicRate() { return g_clocked ? kClockedMusicRate : kMusicRate; }
void setMusicSink(MusicSink sink, void* context) {
  g_sink = sink;
  g_sinkContext = context;
}

// Mixes whatever is missing up to `seconds` since the start, in blocks of at most dspBlockLength:
// 2500 frames with a block of 1024 go as 1024, 1024 and 452. The target comes from the total time,
// so rounding does not add up over many calls; a time already reached mixes nothing.
void musicPlayUntil(double seconds) {
  Player& p = g_player;
  if (p.running == 0 || !g_clocked) return;
  const long long target = std::llround(seconds * kClockedMusicRate);
  while (p.framesMixed < target) {
    const long long left = target - p.framesMixed;
    const int frames = left < p.dspBlockLength ? static_cast<int>(left) : p.dspBlockLength;
    if (!p.layer->mixFrames(p.clockedBlock, frames)) soundFatal();
    p.framesMixed += frames;
    // The next round overwrites the same buffer, so a sink must copy what it wants to keep.
    if (g_sink != nullptr) g_sink(p.clockedBlock, frames, g_sinkContext);
  }
}

void musicStart() {
  Player& p = g_player;
  // An injected layer belongs to whoever set it: musicStop closes it but does not destroy it.
  p.ownsLayer = g_injectedLayer == nullptr;
  p.layer = p.ownsLayer ? audio::createSoundLayer() : g_injectedLayer;
  if (p.layer == nullptr) FATAL("Null pointer !");
  p.layer->setOutput(g_clocked ? audio::kOutputClocked : g_silent ? audio::kOutputNull : audio::kOutputDevice);
  p.layer->setDriver(audio::kDriverDefault);
  p.layer->setMixer(audio::kMixerQuality);
  if (!p.layer->init(musicRate(), 32, 0)) {
    // Fetched before close(), so the message reports why init failed.
    const int code = p.layer->lastError();
    p.layer->close();
    FATAL(code == audio::kSoundErrInit ? kNoDeviceMessage : audio::soundErrorText(code));
  }
  if (p.currentTune != 0) loadAndPlay(0);
  // Format and block length are asked for after init and fix the size of the buffers below.
  p.sampleFormat = formatOfMixer(p.layer->mixer());
  p.dspBlockLength = p.layer->mixBlockLength();
  p.snapshotCapacity = p.dspBlockLength * bytesPerFrame(p.sampleFormat);
  p.snapshot = static_cast<unsigned char*>(TRACKED_MALLOC(p.snapshotCapacity + kSpareBytes));
  if (p.snapshot == nullptr) FATAL("Null pointer !");
  if (g_clocked) {
    p.clockedBlock = static_cast<int16_t*>(TRACKED_MALLOC(p.dspBlockLength * 2 * static_cast<int>(sizeof(int16_t))));
    if (p.clockedBlock == nullptr) FATAL("Null pointer !");
  }
  // The tap may run on another thread as soon as it is active, so the snapshot and its sizes must
  // be ready by now.
  p.dspUnit = p.layer->createTap(tap, kTapPriority, nullptr);
  p.layer->setTapActive(p.dspUnit, true);
  p.running = 1;
}

// Has to be called again and again, as it only polls for the end of the song. After the last tune,
// kTuneCount - 1, it goes on with tune 0.
void musicService() {
  Player& p = g_player;
  if (p.running == 0 || p.song == nullptr || !p.layer->isModuleFinished(p.song)) return;
  writeLog("\n PROGRAM: -- Finished %i beg %i ", p.currentTune, p.currentTune + 1);
  int next = p.currentTune + 1;
  if (next < 0 || next >= kTuneCount) next = 0;
  loadAndPlay(next);
}

void musicSelect(int index) {
  // Asking for the tune already playing does not restart it.
  if (index == g_player.currentTune) return;
  if (index < 0 || index >= kTuneCount) index = 0;
  loadAndPlay(index);
}

int musicCurrentTune() { return g_player.currentTune; }

// Loads each tune but the current one, which is loaded already, and frees it at once; the first
// that fails ends the program with the layer's error text.
void musicCheckTunes() {
  Player& p = g_player;
  if (p.layer == nullptr) return;
  for (int i = 0; i < kTuneCount; ++i) {
    if (i == p.currentTune) continue;
    ReadingFile reading(kPlaylist[i]);
    audio::SoundModule* song = p.layer->loadModule(kPlaylist[i]);
    if (song == nullptr) soundFatal();
    p.layer->freeModule(song);
  }
}

void musicStop() {
  Player& p = g_player;
  if (p.layer == nullptr) return;
  p.running = 0;
  // The tap goes before the snapshot is freed, because it writes there.
  if (p.dspUnit != nullptr) {
    p.layer->setTapActive(p.dspUnit, false);
    p.layer->freeTap(p.dspUnit);
    p.dspUnit = nullptr;
  }
  if (p.song != nullptr) {
    p.layer->setMasterVolume(p.song, 0);
    p.layer->stopModule(p.song);
    p.layer->freeModule(p.song);
    p.song = nullptr;
  }
  p.layer->close();
  if (p.ownsLayer) audio::destroySoundLayer(p.layer);
  p.layer = nullptr;
  if (p.snapshot != nullptr) TRACKED_FREE(p.snapshot);
  if (p.clockedBlock != nullptr) TRACKED_FREE(p.clockedBlock);
  // Also puts currentTune back to -1, so a later musicStart loads tune 0 again.
  p = Player{};
}

namespace {

// The frame of the snapshot audible now: how long ago the block was mixed,
// at kMusicRate, with one wrap of the second allowed for. Clocked music is
// mixed a frame's span at a time just before the frame is drawn, so its
// first frame is the one the picture belongs to. Under the lock.
int playbackPosition() {
  if (g_clocked) return 0;
  double elapsed = (msWithinSecond() - g_player.snapshotStampMs) * 0.001;
  // A block stamped at 980 and read at 10 gives -0.97 s, corrected to 0.03 s.
  if (elapsed < 0.0) elapsed += 1.0;
  return static_cast<int>(elapsed * kMusicRate);
}

// Frame indices stay inside the block (its end included: the spare bytes).
int clampFrame(int k) {
  if (k < 0) return 0;
  return k > g_player.snapshotFrames ? g_player.snapshotFrames : k;
}

// Sums of the channel levels over the 16 frames around the audible one.
void levelSums(float* left, float* right) {
  // Held over the position and all the reads, so the block cannot change halfway. The mutex is not
  // recursive: callers must not hold it already.
  std::lock_guard<std::mutex> hold(g_snapshotLock);
  const int position = playbackPosition();
  *left = *right = 0.0f;
  // Near the block's start the clamp repeats frame 0: at position 3 it is read six times, for i =
  // -8 to -3.
  for (int i = -8; i < 8; ++i) {
    const int k = clampFrame(position + i);
    *left += channelLevel(k, 0);
    *right += channelLevel(k, 1);
  }
}

constexpr float kIdleLevel = 0.5f;

}  // namespace

// Without running music it returns 0 and leaves `values` untouched. Requests past the end of the
// block repeat the last allowed frame.
int musicReadLevels(uint16_t* values, int count) {
  if (g_player.running == 0) return 0;
  std::lock_guard<std::mutex> hold(g_snapshotLock);
  const int position = playbackPosition();
  for (int i = 0; i < count; ++i) {
    const int k = clampFrame(position + i);
    const float sum = channelLevel(k, 0) + channelLevel(k, 1);
    // Two full channels sum to 2.0, which becomes 65530 and still fits 16 bits.
    values[i] = static_cast<uint16_t>(static_cast<int>(sum * 32765.0f));
  }
  return count;
}

float musicLevel() {
  if (g_player.running == 0) return kIdleLevel;
  float left, right;
  levelSums(&left, &right);
  // Sixteen levels times 0.125 make twice the mean, so the result runs from 0 to 2: sums of 8 and
  // 4 give 1.0 and 0.5, together 0.75.
  return (left * 0.125f + right * 0.125f) * 0.5f;
}

float musicLevelLeft() {
  if (g_player.running == 0) return kIdleLevel;
  float left, right;
  levelSums(&left, &right);
  return left * 0.125f;
}

float musicLevelRight() {
  if (g_player.running == 0) return kIdleLevel;
  float left, right;
  levelSums(&left, &right);
  return right * 0.125f;
}
