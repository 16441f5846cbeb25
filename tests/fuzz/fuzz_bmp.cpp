// SPDX-License-Identifier: GPL-2.0-or-later
// BMP pictures, from memory: 0x00RRGGBB per pixel.
#include "picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzPicture(data, size, 4, readBmpMemory);
}
