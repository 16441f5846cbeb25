// SPDX-License-Identifier: GPL-2.0-or-later
// Loading a module: the file is read whole through the data-file layer
// (case-blind names), checked as an XM image, and handed to libopenmpt.
// The player is set to play the module once, without dither (its random
// dither would make two renderings of one module differ), and silently:
// libopenmpt's own log would otherwise go to standard error.
// libopenmpt keeps to its buffers while it plays, with one exception out
// of our reach: when a song reaches its end it makes a small allocation of
// its own (on the mixer thread, once per end).
#include <libopenmpt/libopenmpt.h>

#include <cstdio>

#include "audio/audio_local.h"
#include "audio/xm_check.h"
#include "core/alloc_tracker.h"
#include "core/log.h"
#include "platform/platform.h"

namespace audio {
namespace {

// Larger files are not tunes; refusing them keeps a damaged size field or a
// wrong file name from asking for gigabytes.
constexpr long kMaxModuleBytes = 64L << 20;

// The whole file in a tracked block, or null with a code.
unsigned char* readWholeFile(const char* name, int* size, int* error) {
  FILE* file = platform::openDataFile(name, "rb");
  if (file == nullptr) {
    logRefusedDataFile(name);
    *error = kSoundErrFileNotFound;
    return nullptr;
  }
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || length > kMaxModuleBytes || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    *error = kSoundErrFileBad;
    return nullptr;
  }
  if (length == 0) {  // nothing in it: certainly not a module
    std::fclose(file);
    *error = kSoundErrFormat;
    return nullptr;
  }
  unsigned char* data = static_cast<unsigned char*>(TRACKED_MALLOC(static_cast<int>(length)));
  const size_t got = std::fread(data, 1, static_cast<size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<size_t>(length)) {
    TRACKED_FREE(data);
    *error = kSoundErrFileBad;
    return nullptr;
  }
  *size = static_cast<int>(length);
  return data;
}

openmpt_module* createPlayer(const unsigned char* data, int size, int* error) {
  const openmpt_module_initial_ctl ctls[] = {{"dither", "0"}, {nullptr, nullptr}};
  int openmptError = OPENMPT_ERROR_OK;
  openmpt_module* player = openmpt_module_create_from_memory2(data, static_cast<size_t>(size), openmpt_log_func_silent,
                                                              nullptr, openmpt_error_func_store, nullptr, &openmptError,
                                                              nullptr, ctls);
  if (player == nullptr) {
    *error = openmptError == OPENMPT_ERROR_OUT_OF_MEMORY ? kSoundErrMemory : kSoundErrFileBad;
    return nullptr;
  }
  openmpt_module_set_repeat_count(player, 0);
  return player;
}

}  // namespace

SoundModule* loadModuleFile(const char* name, int* error) {
  int size = 0;
  unsigned char* data = readWholeFile(name, &size, error);
  if (data == nullptr) return nullptr;
  openmpt_module* player = nullptr;
  const int check = checkXmImage(data, static_cast<size_t>(size));
  if (check != kSoundOk)
    *error = check;
  else
    player = createPlayer(data, size, error);
  TRACKED_FREE(data);  // the player keeps its own copy of what it needs
  if (player == nullptr) return nullptr;
  SoundModule* module = TRACKED_NEW(SoundModule);
  module->player = player;
  return module;
}

void releaseModule(SoundModule* module) {
  openmpt_module_destroy(module->player);
  trackedDelete(module);
}

}  // namespace audio
