// SPDX-License-Identifier: GPL-2.0-or-later
// Releasing decoded pictures, and the file read behind every decoder's file
// face: the file is taken whole so that the memory faces, which the tests
// and fuzzers drive directly, are the only decoding paths.
#include "gfx/picture.h"

#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "gfx/picture_local.h"
#include "platform/platform.h"

void freePicture(Picture* picture) {
  if (picture == nullptr) return;
  if (picture->pixels != nullptr) TRACKED_FREE(picture->pixels);
  *picture = Picture{};
}

bool readPictureFile(const char* path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  if (path == nullptr) return false;
  FILE* file = platform::openDataFile(path, "rb");
  if (file == nullptr) {
    logRefusedDataFile(path);
    return false;
  }
  // Chunked rather than sized up front: the read stays correct for files
  // that change length or cannot seek.
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}
