// SPDX-License-Identifier: GPL-2.0-or-later
// XM tunes: the program's structure check, then the load the player makes
// (the check again and libopenmpt's reader), then a little of the tune
// played. Promises: the check gives one of its four answers; a load gives a
// module or an error code, never both; a loaded module plays.
#include <libopenmpt/libopenmpt.h>

#include "audio/audio_local.h"
#include "audio/xm_check.h"
#include "fuzz_support.h"

namespace {

constexpr int kFramesPlayed = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([&] {
    const int check = audio::checkXmImage(input.data(), input.size());
    fuzz::require(check == audio::kSoundOk || check == audio::kSoundErrFormat || check == audio::kSoundErrVersion ||
                  check == audio::kSoundErrFileBad);
    int error = audio::kSoundOk;
    audio::SoundModule* module = audio::loadModuleFile(fuzz::Input::kFileName, &error);
    fuzz::require((module == nullptr) == (error != audio::kSoundOk));
    if (module == nullptr) return;
    fuzz::require(check == audio::kSoundOk);
    static int16_t block[kFramesPlayed * 2];
    openmpt_module_read_interleaved_stereo(module->player, 44100, kFramesPlayed, block);
    audio::releaseModule(module);
  });
  return 0;
}
