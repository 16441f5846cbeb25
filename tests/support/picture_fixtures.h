// SPDX-License-Identifier: GPL-2.0-or-later
// Builders for small pictures in every format the decoders read, so that
// the picture tests make their own fixtures instead of carrying binaries.
// The GIF, BMP and hand-made code helpers are written from the formats'
// layouts; JPEG and PNG go through libjpeg and libpng's encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// ---------------------------------------------------------------- BMP
struct BmpSpec {
  int width = 1;
  int height = 1;  // negative: the rows are stored top row first
  int bitCount = 24;
  // Top row first: 0x00RRGGBB for 24 bit, palette indices for 8 bit.
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries written after the header
  int64_t coloursUsed = -1;       // -1: the palette's length
  uint32_t infoSize = 40;         // bytes of information header written (40 or more)
  uint32_t compression = 0;
};
Bytes makeBmp(const BmpSpec& spec);

// ---------------------------------------------------------------- GIF
// LZW codes of `indices`, packed least-significant bit first, starting with
// a clear code and ending with the end code. When the table fills up the
// encoder either clears it or keeps going with 12-bit codes and no new
// entries.
Bytes encodeGifLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull = true);
// Hand-written code streams: each code with its own width.
struct Code {
  int value;
  int width;
};
Bytes packCodes(const std::vector<Code>& codes);
// Splits data into sub-blocks of up to 255 bytes plus the zero terminator.
Bytes packSubBlocks(const Bytes& data);

struct GifSpec {
  int width = 1;
  int height = 1;
  std::vector<uint8_t> indices;  // top row first, as displayed
  int minCodeSize = 8;
  std::vector<uint8_t> globalTable;  // RGB triplets, 2^n entries
  bool globalFlag = true;            // flag bit in the screen descriptor
  int globalSizeBits = -1;           // -1: from the table's length
  std::vector<uint8_t> localTable;   // RGB triplets, 2^n entries; empty: none
  bool interlaced = false;
  bool extensions = false;  // graphic control, comment and application blocks before the image
  // When set, replaces the encoded image data (sub-blocks and terminator
  // included); `indices` are then not encoded.
  Bytes imageData;
  bool useImageData = false;
};
Bytes makeGif(const GifSpec& spec);

// ---------------------------------------------------------------- JPEG
// How the encoded data is split into scans: one interleaved baseline scan;
// libjpeg's standard progression; or one baseline scan per component.
enum class JpegScans { kOne, kProgressive, kPerComponent };
// components: 1 grey, 3 RGB, 4 CMYK. samples: interleaved, top row first.
Bytes makeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
               JpegScans scans = JpegScans::kOne);

// ---------------------------------------------------------------- PNG
struct PngSpec {
  int width = 1;
  int height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  std::vector<uint16_t> samples;  // per channel, top row first
  std::vector<uint8_t> palette;   // RGB triplets for palette pictures
  std::vector<uint8_t> paletteAlpha;  // tRNS entries for palette pictures
  int greyTransparent = -1;           // tRNS grey value for grey pictures; -1: none
  bool interlaced = false;
};
Bytes makePng(const PngSpec& spec);
// Recomputes the CRC of the chunk whose length field starts at `offset`.
void fixPngChunkCrc(Bytes* png, size_t offset);

// ---------------------------------------------------------------- files
void writeBytes(const std::string& path, const Bytes& bytes);

}  // namespace fixtures
