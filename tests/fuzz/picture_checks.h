// SPDX-License-Identifier: GPL-2.0-or-later
// What every picture decoder promises: on success a picture inside the size
// limit with its whole pixel array allocated; on failure nothing held.
#pragma once

#include "fuzz_support.h"
#include "gfx/picture.h"

inline void requirePicture(int decoded, const Picture& picture, int bytesPerPixel) {
  fuzz::require(decoded == 0 || decoded == 1);
  if (decoded == 0) {
    fuzz::require(picture.pixels == nullptr);
    return;
  }
  fuzz::require(picture.width >= 1 && picture.width <= kMaxPictureSide);
  fuzz::require(picture.height >= 1 && picture.height <= kMaxPictureSide);
  fuzz::touchArray(static_cast<const unsigned char*>(picture.pixels),
                   static_cast<long>(picture.width) * picture.height * bytesPerPixel);
}

// Decodes the input with `decode` (a reader of bytes in memory), checks the
// picture and releases it.
template <class Decode>
int fuzzPicture(const uint8_t* data, size_t size, int bytesPerPixel, Decode decode) {
  fuzz::Input input(data, size, fuzz::Source::kMemory);
  input.survives([&] {
    Picture picture;
    requirePicture(decode(input.data(), input.size(), &picture), picture, bytesPerPixel);
    freePicture(&picture);
  });
  return 0;
}
