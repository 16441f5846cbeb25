// SPDX-License-Identifier: GPL-2.0-or-later
// The music player: eleven XM tunes, msx/TUNE00.XM to msx/TUNE10.XM, played
// one after the other and round again, with a jump to any tune from the
// overlay; and a snapshot of the last mixed block, taken on the mixer
// thread, for the level bars and the music-driven effects.
// Lifecycle: musicStart once after loading, musicService at the start of
// every frame, musicStop at shutdown. Main thread only, except the tap.
#pragma once

#include <cstdint>

namespace audio {
class SoundLayer;
}

constexpr int kTuneCount = 11;

void musicStart();
void musicService();
void musicSelect(int index);
int musicCurrentTune();
void musicStop();
// After musicStart: loads every other tune of the playlist once and frees
// it again, so that a check of the show finds a missing or damaged tune
// before a run reaches it (the same message as that run's).
void musicCheckTunes();
// `count` level values 0..65530 of the audio playing now; 0 (values left
// alone) while the player is not running.
int musicReadLevels(uint16_t* values, int count);

// Music meters for the music-driven effects, from the 16 frames around the
// audible one: musicLevel is the mean left plus the mean right level,
// musicLevelLeft/Right twice one channel's mean; each 0..2, and 0.5 while
// the player is not running.
float musicLevel();
float musicLevelLeft();
float musicLevelRight();

// Where the player plays: a layer of the caller's (tests hand it a fake)
// instead of the real one musicStart would make; null restores the real
// one. `silent` picks the null output for the real layer.
void setMusicSoundLayer(audio::SoundLayer* layer);
void setMusicSilent(bool silent);
// The wall clock the playback position is measured with, in milliseconds
// (tests make it stand still); null restores the real clock.
void setMusicClock(double (*clockMs)());

// Clocked music (chosen before musicStart): no device and no mixing thread;
// the music moves only when the show asks, so its position follows the
// show's frames instead of the wall clock and a run repeats exactly (video
// export, --fixed-step). The meters and level bars then read the sound at
// the start of the last span mixed.
void setMusicClocked(bool clocked);
bool musicClocked();
// Clocked: mixes the music up to `seconds` after musicStart (nothing when
// it is there already) and hands every mixed span to the sink.
void musicPlayUntil(double seconds);
// Where clocked music goes: `frames` interleaved stereo frames of 16-bit
// samples at musicRate() Hz. Null: nowhere.
using MusicSink = void (*)(const int16_t* samples, int frames, void* context);
void setMusicSink(MusicSink sink, void* context);
constexpr int kMusicRate = 44100;
// Clocked music is mixed at the rate video files carry, so an export's
// sound is never resampled.
constexpr int kClockedMusicRate = 48000;
// The rate the music is mixed at: kClockedMusicRate when clocked.
int musicRate();
