// SPDX-License-Identifier: GPL-2.0-or-later
// Loading modules through the layer: what each kind of bad file reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/audio_test_util.h"
#include "audio/sound_layer.h"
#include "audio/xm_writer.h"
#include "core/alloc_tracker.h"
#include "support/test_support.h"

namespace {

using namespace audio;

// Writes module files into a scratch directory and loads them through a layer started on the null
// output. One test feeds damaged files and checks the null handle, the code and its text; another
// checks name lookup; the last compares memoryWasted readings around close and destroy to see that
// nothing stays allocated.
struct LoadCase {
  const char* what;
  std::string bytes;  // written to msx/TUNE00.XM; empty with write=false
  bool write;
  int code;
  const char* text;
};

TEST(SoundLoad, BadFilesFailWithTheirCodeAndText) {
  ScratchDir dir;
  XmLayout at;
  // writeXm also fills `at` with offsets into these bytes, which place the two cuts below: two
  // bytes into the pattern data, and eight bytes before the end.
  const std::string whole = writeXm(XmTune{}, &at);
  XmTune future;
  future.version = 0x0200;
  const LoadCase cases[] = {
      {"missing file", "", false, kSoundErrFileNotFound, "File not found"},
      {"empty file", "", true, kSoundErrFormat, "Unknown file format"},
      {"text file", "just some words\n", true, kSoundErrFormat, "Unknown file format"},
      {"cut in the pattern", whole.substr(0, at.patternData + 2), true, kSoundErrFileBad, "Error loading file"},
      {"cut in the sample", whole.substr(0, at.end - 8), true, kSoundErrFileBad, "Error loading file"},
      {"unknown version", writeXm(future), true, kSoundErrVersion,
       "The version number of this file format is not supported"},
  };
  // One layer serves all cases, so a failed load must leave it able to take the next file.
  SoundLayer* layer = startLayer(kOutputNull);
  for (const LoadCase& c : cases) {
    // Clears the previous case's file, so a case that writes nothing finds nothing. An absent
    // directory is no error here.
    std::filesystem::remove_all("msx");
    if (c.write) writeModuleFile("msx/TUNE00.XM", c.bytes);
    EXPECT_EQ(layer->loadModule("msx/TUNE00.XM"), nullptr) << c.what;
    EXPECT_EQ(layer->lastError(), c.code) << c.what;
    EXPECT_STREQ(soundErrorText(layer->lastError()), c.text) << c.what;
  }
  destroySoundLayer(layer);
}

TEST(SoundLoad, NamesAreFoundIgnoringCase) {
  ScratchDir dir;
  // Directory and file name both differ in case from the name requested below.
  writeModuleFile("Msx/tune03.xm", writeXm(XmTune{}));
  SoundLayer* layer = startLayer(kOutputNull);
  SoundModule* module = layer->loadModule("msx/TUNE03.XM");
  EXPECT_NE(module, nullptr) << soundErrorText(layer->lastError());
  EXPECT_EQ(layer->lastError(), kSoundOk);
  EXPECT_FALSE(layer->isModuleFinished(module));  // loaded, never played
  layer->freeModule(module);
  destroySoundLayer(layer);
}

TEST(SoundLoad, CloseReleasesWhatIsStillHeld) {
  ScratchDir dir;
  writeModuleFile("msx/TUNE00.XM", writeXm(XmTune{}));
  // Two baselines: close has to return to withLayer, where the layer object still exists, and
  // destroying it has to return to before.
  const int before = memoryWasted();
  SoundLayer* layer = createSoundLayer();
  const int withLayer = memoryWasted();
  layer->setOutput(kOutputNull);
  ASSERT_TRUE(layer->init(44100, 32, 0));
  // This handle is not kept, so only close can release the module. The second load is left
  // playing, and the tap is never freed.
  ASSERT_NE(layer->loadModule("msx/TUNE00.XM"), nullptr);
  SoundModule* playing = layer->loadModule("msx/TUNE00.XM");
  ASSERT_NE(playing, nullptr);
  EXPECT_TRUE(layer->playModule(playing));
  EXPECT_NE(layer->createTap([](void* block, int, void*) { return block; }, 301, nullptr), nullptr);
  layer->close();
  EXPECT_EQ(memoryWasted(), withLayer);
  // Closed, the layer can start again.
  EXPECT_TRUE(layer->init(44100, 32, 0));
  // The layer is running again here, so destroying it must also release what the second init took.
  destroySoundLayer(layer);
  EXPECT_EQ(memoryWasted(), before);
}

}  // namespace
