// SPDX-License-Identifier: GPL-2.0-or-later
// GIF pictures: the container around the LZW data. Read in order: the
// signature, the logical screen descriptor, the global colour table (see
// readScreen for when one with its flag clear is there), extension blocks
// (skipped), the first image descriptor with its optional
// local colour table, the minimum code size and the image data. Only the
// first image is taken; the picture has the image descriptor's size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/picture.h"
#include "gfx/picture_gif_lzw.h"
#include "gfx/picture_local.h"

namespace {

constexpr unsigned char kExtensionIntroducer = 0x21;
constexpr unsigned char kImageSeparator = 0x2C;
constexpr unsigned char kTrailer = 0x3B;
constexpr unsigned char kPlainTextLabel = 0x01;
constexpr unsigned char kGraphicControlLabel = 0xF9;
constexpr unsigned char kCommentLabel = 0xFE;
constexpr unsigned char kApplicationLabel = 0xFF;
constexpr unsigned kTableFlag = 0x80;
constexpr unsigned kInterlacedFlag = 0x40;
constexpr int kScreenDescriptorSize = 7;
constexpr int kImageDescriptorSize = 10;  // separator included

// A read position that never moves past the data.
struct Cursor {
  const unsigned char* data;
  size_t size;
  size_t pos = 0;

  size_t left() const { return size - pos; }
  bool has(size_t count) const { return count <= left(); }
  const unsigned char* here() const { return data + pos; }
  bool peekIs(unsigned char byte) const { return has(1) && data[pos] == byte; }
};

struct ImageHeader {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  int minCodeSize = 0;
};

// A colour table holds 2^(bits + 1) RGB entries.
size_t colourTableBytes(unsigned packed) { return (size_t{2} << (packed & 7)) * 3; }

// A colour table into the palette's front.
bool readColourTable(Cursor* in, unsigned packed, unsigned char* palette) {
  const size_t bytes = colourTableBytes(packed);
  if (!in->has(bytes)) return false;
  std::memcpy(palette, in->here(), bytes);
  in->pos += bytes;
  return true;
}

bool readSignature(Cursor* in) {
  if (!in->has(6)) return false;
  if (std::memcmp(in->here(), "GIF89a", 6) != 0 && std::memcmp(in->here(), "GIF87a", 6) != 0) return false;
  in->pos += 6;
  return true;
}

// Sub-blocks up to and including the zero-length terminator.
bool skipSubBlocks(Cursor* in) {
  while (in->has(1)) {
    const size_t length = in->here()[0];
    ++in->pos;
    if (length == 0) return true;
    if (!in->has(length)) return false;
    in->pos += length;
  }
  return false;
}

// Graphic control, comment, application and plain-text extensions carry
// nothing the picture needs.
bool skipExtensions(Cursor* in) {
  while (in->peekIs(kExtensionIntroducer)) {
    if (!in->has(2)) return false;
    in->pos += 2;  // introducer and label
    if (!skipSubBlocks(in)) return false;
  }
  return true;
}

bool readImageHeader(Cursor* in, unsigned char* palette, ImageHeader* image) {
  if (!in->peekIs(kImageSeparator) || !in->has(kImageDescriptorSize)) return false;
  const unsigned char* d = in->here();
  image->width = static_cast<int>(readLe16(d + 5));
  image->height = static_cast<int>(readLe16(d + 7));
  const unsigned packed = d[9];
  in->pos += kImageDescriptorSize;
  if (!pictureSideValid(image->width) || !pictureSideValid(image->height)) return false;
  if (packed & kTableFlag) {
    // A local table replaces the global one for this image.
    std::memset(palette, 0, 768);
    if (!readColourTable(in, packed, palette)) return false;
  }
  image->interlaced = (packed & kInterlacedFlag) != 0;
  if (!in->has(1)) return false;
  image->minCodeSize = in->here()[0];
  ++in->pos;
  return image->minCodeSize >= kGifMinCodeSizeLow && image->minCodeSize <= kGifMinCodeSizeHigh;
}

// How far the bytes at a position read as the rest of a GIF: through
// well-formed extension blocks of the four kinds the format defines to the
// trailer, or to an image descriptor the reader would take.
enum class Ahead { kNothing, kTrailer, kImage };

bool plausibleExtension(Cursor* in) {
  if (!in->has(3)) return false;
  const unsigned char label = in->here()[1];
  const unsigned char firstBlock = in->here()[2];
  const bool known = (label == kGraphicControlLabel && firstBlock == 4) ||
                     (label == kApplicationLabel && firstBlock == 11) ||
                     (label == kPlainTextLabel && firstBlock == 12) || label == kCommentLabel;
  in->pos += 2;
  return known && skipSubBlocks(in);
}

Ahead blocksAhead(Cursor in) {
  while (in.peekIs(kExtensionIntroducer))
    if (!plausibleExtension(&in)) return Ahead::kNothing;
  if (in.peekIs(kTrailer)) return Ahead::kTrailer;
  unsigned char scratch[768];
  ImageHeader image;
  return readImageHeader(&in, scratch, &image) ? Ahead::kImage : Ahead::kNothing;
}

Ahead blocksAheadPastTable(Cursor in, unsigned packed) {
  const size_t bytes = colourTableBytes(packed);
  if (!in.has(bytes)) return Ahead::kNothing;
  in.pos += bytes;
  return blocksAhead(in);
}

// The global table is read whatever its flag says, as our own pictures
// need, unless the bytes say plainly that there is none: encoders that
// write local tables only clear the flag and start the blocks right away.
// A table's first bytes may look like a block start too, so the two
// readings are weighed whole: no table only when the blocks right after
// the screen descriptor lead further (to an image rather than the trailer
// or nothing) than those after a table of the size the size bits give.
bool readScreen(Cursor* in, unsigned char* palette) {
  if (!in->has(kScreenDescriptorSize)) return false;
  const unsigned packed = in->here()[4];
  in->pos += kScreenDescriptorSize;
  if ((packed & kTableFlag) == 0 && blocksAhead(*in) > blocksAheadPastTable(*in, packed)) return true;
  return readColourTable(in, packed, palette);
}

// Every LZW code takes at least minimum + 1 bits and stands for at most
// 4096 indices, so image data that could not reach the picture's size even
// then is cut or lying; refusing it before the picture is allocated keeps a
// few damaged bytes from claiming hundreds of megabytes. Smaller shortfalls
// show up when decoding (see decodeImage).
bool dataCanFill(const Cursor& in, const ImageHeader& image) {
  constexpr uint64_t kLongestString = 4096;
  const uint64_t codes = uint64_t{in.left()} * 8 / static_cast<uint64_t>(image.minCodeSize + 1);
  return uint64_t{static_cast<uint32_t>(image.width)} * static_cast<uint32_t>(image.height) <= codes * kLongestString;
}

// Interlaced images arrive in four passes: every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
void deinterlace(const unsigned char* passes, unsigned char* rows, int width, int height) {
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  const size_t stride = static_cast<size_t>(width);
  size_t source = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (int row = kStart[pass]; row < height; row += kStep[pass], ++source)
      std::memcpy(rows + stride * static_cast<size_t>(row), passes + stride * source, stride);
}

// False when the data stops short of the last pixel (a cut file, or damage
// the decoder stopped at): like a cut picture of any other kind, it is
// refused rather than shown with a blank rest. Once every pixel is there, a
// missing end code, data terminator or trailer does not matter.
bool decodeImage(const Cursor& in, const ImageHeader& image, unsigned char* pixels) {
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (!image.interlaced) return decodeGifLzw(in.here(), in.left(), image.minCodeSize, pixels, count) == count;
  std::vector<unsigned char> passes(count, 0);
  if (decodeGifLzw(in.here(), in.left(), image.minCodeSize, passes.data(), count) != count) return false;
  deinterlace(passes.data(), pixels, image.width, image.height);
  return true;
}

}  // namespace

int readGifMemory(const unsigned char* data, size_t size, Picture* picture, unsigned char* palette) {
  if (picture == nullptr || palette == nullptr) return 0;
  *picture = Picture{};
  std::memset(palette, 0, 768);
  if (data == nullptr) return 0;
  Cursor in{data, size};
  ImageHeader image;
  if (!readSignature(&in) || !readScreen(&in, palette) || !skipExtensions(&in) ||
      !readImageHeader(&in, palette, &image) || !dataCanFill(in, image))
    return 0;
  const int count = image.width * image.height;  // at most 2^28
  auto* pixels = static_cast<unsigned char*>(TRACKED_MALLOC(count));
  if (!decodeImage(in, image, pixels)) {
    TRACKED_FREE(pixels);
    return 0;
  }
  picture->width = image.width;
  picture->height = image.height;
  picture->pixels = pixels;
  return 1;
}

int readGif(const char* path, Picture* picture, unsigned char* palette) {
  if (picture != nullptr) *picture = Picture{};
  std::vector<unsigned char> bytes;
  if (!readPictureFile(path, &bytes)) return 0;
  return readGifMemory(bytes.data(), bytes.size(), picture, palette);
}
