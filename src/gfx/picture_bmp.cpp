// SPDX-License-Identifier: GPL-2.0-or-later
// Windows BMP pictures, uncompressed 8 and 24 bit. The 14-byte file header
// and the first 40 bytes of the information header are read; longer
// information headers (later format versions) only move the palette, which
// starts right after them. Rows are padded to 4 bytes; a positive height
// stores the bottom row first, a negative one the top row first.
#include <cstring>
#include <vector>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "gfx/picture.h"
#include "gfx/picture_local.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr int kPaletteEntries = 256;

struct BmpHeader {
  uint64_t pixelOffset = 0;
  uint64_t infoSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // as stored: negative for top-down files
  int bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
};

// Layout only; a short file or a wrong magic is refused without a message.
bool readHeader(const unsigned char* data, size_t size, BmpHeader* header) {
  if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
  const unsigned char* info = data + kFileHeaderSize;
  header->pixelOffset = readLe32(data + 10);
  header->infoSize = readLe32(info);
  header->width = static_cast<int32_t>(readLe32(info + 4));
  header->height = static_cast<int32_t>(readLe32(info + 8));
  header->bitCount = static_cast<int>(readLe16(info + 14));
  header->compression = readLe32(info + 16);
  header->coloursUsed = readLe32(info + 32);
  // Shorter (older) information headers put these fields elsewhere.
  return header->infoSize >= kInfoHeaderSize;
}

bool formatSupported(const BmpHeader& header) {
  if (header.bitCount != 8 && header.bitCount != 24) {
    writeLog("\n DEBUG: Bitmap !(24 or 8 bit) cnt = %i !", header.bitCount);
    return false;
  }
  if (header.compression != 0) {
    writeLog("\n DEBUG: Bitmap->Compress == TRUE !");
    return false;
  }
  return true;
}

// Every row must lie inside the data; only the last row's padding may be
// missing, since nothing is read from it.
bool pixelsInside(const BmpHeader& header, size_t size, uint64_t stride, uint64_t rowBytes, uint64_t rows) {
  return header.pixelOffset <= size && (rows - 1) * stride + rowBytes <= size - header.pixelOffset;
}

// 0x00RRGGBB per entry; entries the file does not define stay black. A
// used-colours count of 0 means a full table; counts past 256 cannot be
// indexed by 8-bit pixels and are cut there.
bool readPalette(const unsigned char* data, size_t size, const BmpHeader& header, uint32_t* palette) {
  const uint64_t count = header.coloursUsed == 0 || header.coloursUsed > kPaletteEntries ? kPaletteEntries
                                                                                          : header.coloursUsed;
  const uint64_t start = kFileHeaderSize + header.infoSize;
  if (start > size || count * 4 > size - start) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char* entry = data + start + i * 4;
    palette[i] = (static_cast<uint32_t>(entry[2]) << 16) | (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
  }
  return true;
}

void convertRow(const unsigned char* source, int width, int bitCount, const uint32_t* palette, uint32_t* target) {
  for (int x = 0; x < width; ++x) {
    if (bitCount == 8) {
      target[x] = palette[source[x]];
    } else {
      const unsigned char* bgr = source + static_cast<size_t>(x) * 3;
      target[x] = (static_cast<uint32_t>(bgr[2]) << 16) | (static_cast<uint32_t>(bgr[1]) << 8) | bgr[0];
    }
  }
}

}  // namespace

int readBmpMemory(const unsigned char* data, size_t size, Picture* picture) {
  if (picture == nullptr) return 0;
  *picture = Picture{};
  BmpHeader header;
  if (data == nullptr || !readHeader(data, size, &header) || !formatSupported(header)) return 0;
  const bool bottomUp = header.height > 0;
  const int64_t rows = bottomUp ? header.height : -header.height;
  if (!pictureSideValid(header.width) || !pictureSideValid(rows)) return 0;
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(rows);
  const uint64_t rowBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(header.bitCount / 8);
  const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
  if (!pixelsInside(header, size, stride, rowBytes, static_cast<uint64_t>(height))) return 0;
  uint32_t palette[kPaletteEntries] = {};
  if (header.bitCount == 8 && !readPalette(data, size, header, palette)) return 0;

  auto* pixels = static_cast<uint32_t*>(TRACKED_MALLOC(width * height * 4));  // at most 2^30 bytes
  for (int row = 0; row < height; ++row) {
    const unsigned char* source = data + header.pixelOffset + static_cast<uint64_t>(row) * stride;
    const int targetRow = bottomUp ? height - 1 - row : row;
    convertRow(source, width, header.bitCount, palette, pixels + static_cast<size_t>(targetRow) * width);
  }
  picture->width = width;
  picture->height = height;
  picture->pixels = pixels;
  return 1;
}

int readBmp(const char* path, Picture* picture) {
  if (picture != nullptr) *picture = Picture{};
  std::vector<unsigned char> bytes;
  if (!readPictureFile(path, &bytes)) return 0;
  return readBmpMemory(bytes.data(), bytes.size(), picture);
}
