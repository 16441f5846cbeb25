// SPDX-License-Identifier: GPL-2.0-or-later
// GIF pictures, from memory: one palette index per pixel, and the palette.
#include "picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzPicture(data, size, 1, [](const unsigned char* bytes, size_t length, Picture* picture) {
    unsigned char palette[768];
    return readGifMemory(bytes, length, picture, palette);
  });
}
