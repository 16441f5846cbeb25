// SPDX-License-Identifier: GPL-2.0-or-later
// Why a picture could not be decoded, for the message that refuses it: the
// decoders only say yes or no, which leaves an author guessing between a
// missing file, a wrong format and a picture too large.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/picture.h"
#include "gfx/picture_local.h"
#include "platform/platform.h"

namespace {

uint32_t readBe16(const unsigned char* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); }
uint32_t readBe32(const unsigned char* p) { return (readBe16(p) << 16) | readBe16(p + 2); }

// The size its header gives, for the four formats by their magic bytes.
// False for anything else (or a header cut short).
bool headerSize(const std::vector<unsigned char>& b, const char** format, int64_t* width, int64_t* height) {
  const size_t n = b.size();
  if (n >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    *format = "PNG";
    *width = readBe32(&b[16]);
    *height = readBe32(&b[20]);
    return true;
  }
  if (n >= 10 && std::memcmp(b.data(), "GIF", 3) == 0) {
    *format = "GIF";
    *width = readLe16(&b[6]);
    *height = readLe16(&b[8]);
    return true;
  }
  if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
    *format = "BMP";
    *width = static_cast<int32_t>(readLe32(&b[18]));
    const int32_t h = static_cast<int32_t>(readLe32(&b[22]));
    *height = h < 0 ? -int64_t{h} : h;
    return true;
  }
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    *format = "JPEG";
    // The first start-of-frame marker holds the size.
    for (size_t i = 2; i + 9 < n;) {
      if (b[i] != 0xFF) return false;
      const unsigned marker = b[i + 1];
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        *height = readBe16(&b[i + 5]);
        *width = readBe16(&b[i + 7]);
        return true;
      }
      i += 2 + readBe16(&b[i + 2]);
    }
    return false;
  }
  return false;
}

}  // namespace

void describePictureFailure(const char* path, char* out, int size) {
  FILE* file = platform::openDataFile(path, "rb");
  if (file == nullptr) {
    std::snprintf(out, static_cast<size_t>(size), "cannot be opened: %s", std::strerror(errno));
    return;
  }
  std::fclose(file);
  std::vector<unsigned char> bytes;
  const char* format = nullptr;
  int64_t width = 0, height = 0;
  if (!readPictureFile(path, &bytes) || bytes.empty()) {
    std::snprintf(out, static_cast<size_t>(size), "empty or unreadable");
  } else if (!headerSize(bytes, &format, &width, &height)) {
    std::snprintf(out, static_cast<size_t>(size), "not a GIF, JPEG, PNG or BMP picture%s",
                  format != nullptr ? " (or its header is damaged)" : "");
  } else if (!pictureSideValid(width) || !pictureSideValid(height)) {
    std::snprintf(out, static_cast<size_t>(size), "a %s picture of %lldx%lld: the sides must be 1 to %i", format,
                  static_cast<long long>(width), static_cast<long long>(height), kMaxPictureSide);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "a %s picture of %lldx%lld, damaged or of a kind not read", format,
                  static_cast<long long>(width), static_cast<long long>(height));
  }
}
