// SPDX-License-Identifier: GPL-2.0-or-later
// A sound layer for tests of its users (the music player): it records every
// call as one line of text, answers as it is told, and runs the active taps
// on blocks the test hands it, as the mixer thread would. Single-threaded:
// mixBlock runs on the calling thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_layer.h"

class FakeSoundLayer : public audio::SoundLayer {
 public:
  // ---- answers
  int initError = audio::kSoundOk;  // init fails with this code when not 0
  int mixerInUse = audio::kMixer16Bit;
  int blockLength = audio::kDefaultMixBlockFrames;
  std::map<std::string, int> loadErrors;  // file name -> code of its failed load

  // ---- what happened, e.g. "init 44100 32 0", "load msx/TUNE00.XM -> 1",
  // "play 1", "pan 1 0.15", "volume 1 255", "tap 301 -> 1", "tapActive 1 1",
  // "tapFree 1", "stop 1", "free 1", "close".
  std::vector<std::string> calls;

  // Marks a module as having played to its end.
  void finish(audio::SoundModule* module);
  // The module loaded from `name` most recently, or null.
  audio::SoundModule* module(const std::string& name) const;
  // Runs the active taps by priority on `block`, returns the block handed on.
  void* mixBlock(void* block, int frames);

  bool setOutput(int output) override;
  bool setDriver(int driver) override;
  bool setMixer(int mixer) override;
  bool init(int mixRate, int maxChannels, unsigned flags) override;
  int lastError() const override { return error_; }
  int mixer() const override { return mixerInUse; }
  int mixBlockLength() const override { return blockLength; }
  audio::TapUnit* createTap(audio::TapCallback callback, int priority, void* context) override;
  bool setTapActive(audio::TapUnit* unit, bool active) override;
  void freeTap(audio::TapUnit* unit) override;
  audio::SoundModule* loadModule(const char* name) override;
  bool playModule(audio::SoundModule* module) override;
  bool stopModule(audio::SoundModule* module) override;
  void freeModule(audio::SoundModule* module) override;
  bool isModuleFinished(audio::SoundModule* module) override;
  bool setPanSeparation(audio::SoundModule* module, float separation) override;
  bool setMasterVolume(audio::SoundModule* module, int volume) override;
  void close() override;

 private:
  struct Module {
    int id;
    std::string name;
    bool finished = false;
    bool freed = false;
  };
  struct Tap {
    int id;
    audio::TapCallback callback;
    int priority;
    void* context;
    bool active = false;
    bool freed = false;
  };

  Module* find(audio::SoundModule* module) const;
  Tap* find(audio::TapUnit* unit) const;
  void record(const std::string& line) { calls.push_back(line); }

  int error_ = audio::kSoundOk;
  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::unique_ptr<Tap>> taps_;
};
