// SPDX-License-Identifier: GPL-2.0-or-later
// Pieces the picture decoders share and nobody else needs: the whole-file
// read behind every file face, the size rule and little-endian field reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/picture.h"

// Reads a data file whole (names resolve ignoring letter case). False when
// it cannot be opened or read.
bool readPictureFile(const char* path, std::vector<unsigned char>* bytes);

// True for sides a decoder accepts: 1 to kMaxPictureSide. Takes 64-bit
// values so that header fields can be checked before any narrowing.
inline bool pictureSideValid(int64_t side) { return side >= 1 && side <= kMaxPictureSide; }

// Callers check that the bytes lie inside their data first.
inline uint32_t readLe16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
inline uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
