// SPDX-License-Identifier: GPL-2.0-or-later
#include "audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

// The output, driver and mixer are chosen before init. A failed init is reported but the layer is
// still returned, and the caller must destroy it.
audio::SoundLayer* startLayer(int output) {
  audio::SoundLayer* layer = audio::createSoundLayer();
  layer->setOutput(output);
  layer->setDriver(audio::kDriverDefault);
  layer->setMixer(audio::kMixerQuality);
  EXPECT_TRUE(layer->init(44100, 32, 0)) << audio::soundErrorText(layer->lastError());
  return layer;
}

void writeModuleFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, which names no folder to make.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  writeWholeFile(path, bytes);
}
