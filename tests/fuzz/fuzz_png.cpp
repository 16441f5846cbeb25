// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures, from memory: R, G, B, A bytes per pixel.
#include "picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzPicture(data, size, 4, [](const unsigned char* bytes, size_t length, Picture* picture) {
    bool hasAlpha = false;
    return readPngMemory(bytes, length, picture, &hasAlpha);
  });
}
