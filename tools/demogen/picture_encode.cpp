// SPDX-License-Identifier: GPL-2.0-or-later
// The formats written here: palettes, GIF and BMP.
#include "demogen/picture_encode.h"

#include <algorithm>
#include <cmath>

#include "demogen/picture_encode_local.h"
#include "demogen/picture_gif_lzw.h"

namespace demogen {

// Turns colours and palette indices into complete GIF and BMP files, appended front to back to a
// byte vector. For indexed pictures, rampPalette and intensityIndices produce the matching colour
// table and pixel data that encodeGif and encodeBmp8 take. The two formats differ in layout: GIF
// has its rows top first and its colours as red, green, blue, while the BMPs have rows bottom
// first and blue first. This rounding is shared by all the encoders, so equal channel values
// become equal bytes in each format.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

namespace {

void put16(Bytes& out, unsigned v) {
  // Both formats store numbers low byte first: 0x1234 becomes 34 12.
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Data sub-blocks: a length byte and up to 255 bytes each, then the empty
// block that ends the image.
void putSubBlocks(Bytes& out, const Bytes& data) {
  // 600 bytes become blocks of 255, 255 and 90; empty data leaves just the closing zero.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
}

// The BMP file header and 40-byte information header.
void putBmpHeaders(Bytes& out, int width, int height, int bitCount, int paletteEntries, size_t pixelBytes) {
  // Pixels start at byte 54 without a palette and at 54 + 1024 = 1078 with 256 entries of four
  // bytes. The caller's pixelBytes must already include the row padding, as the file size is built
  // from it.
  const uint32_t dataOffset = 14 + 40 + static_cast<uint32_t>(paletteEntries) * 4;
  out.push_back('B');
  out.push_back('M');
  put32(out, dataOffset + static_cast<uint32_t>(pixelBytes));
  put32(out, 0);
  put32(out, dataOffset);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
  // The number of colour planes, which the format fixes at 1.
  put16(out, 1);
  put16(out, static_cast<unsigned>(bitCount));
  put32(out, 0);  // no compression
  put32(out, static_cast<uint32_t>(pixelBytes));
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, static_cast<uint32_t>(paletteEntries));
  put32(out, 0);
}

}  // namespace

Palette rampPalette(const std::vector<Rgb>& stops) {
  Palette p{};
  p.colors[0] = {0, 0, 0};
  const int segments = static_cast<int>(stops.size()) - 1;
  for (int i = 1; i < 256; ++i) {
    // One stop has no segment to mix along, so the ramp climbs from near black to that colour at
    // index 255.
    if (segments <= 0) {
      p.colors[i] = scaled(stops[0], static_cast<float>(i) / 255.0f);
      continue;
    }
    // Index 1 lands on the first stop and 255 on the last. With three stops, index 128 gives 127 /
    // 254 * 2 = 1, exactly the middle one.
    const float t = static_cast<float>(i - 1) / 254.0f * static_cast<float>(segments);
    // At index 255 t equals the segment count; the limit keeps stops[s + 1] inside the list, with
    // a mix weight of 1.
    const int s = std::min(static_cast<int>(t), segments - 1);
    p.colors[i] = mix(stops[s], stops[s + 1], t - static_cast<float>(s));
  }
  return p;
}

std::vector<uint8_t> intensityIndices(const Canvas& canvas) {
  std::vector<uint8_t> out(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const float v = canvas.color(x, y).r;
      // A faint 0.001 would round to 0 and so read as black; it is raised to 1 instead.
      out[static_cast<size_t>(y) * canvas.width() + x] = v <= 0.0f ? 0 : std::max<uint8_t>(1, toByte(v));
    }
  return out;
}

Bytes encodeGif(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  // The size fields hold 16 bits, so neither side may exceed 65535.
  put16(out, static_cast<unsigned>(width));
  put16(out, static_cast<unsigned>(height));
  out.push_back(0xF7);  // global table of 2^(7+1) colours, 8 bits per primary
  out.push_back(0);     // background colour
  out.push_back(0);     // square pixels
  for (const Rgb& c : palette.colors) {
    out.push_back(toByte(c.r));
    out.push_back(toByte(c.g));
    out.push_back(toByte(c.b));
  }
  out.push_back(0x2C);  // image descriptor: the whole screen, no local table, not interlaced
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<unsigned>(width));
  put16(out, static_cast<unsigned>(height));
  out.push_back(0);
  // Eight bits match the 256-colour table, so any byte is a valid index for the compressor.
  constexpr int kMinCodeSize = 8;
  out.push_back(kMinCodeSize);
  putSubBlocks(out, lzwCompress(indices.data(), indices.size(), kMinCodeSize));
  out.push_back(0x3B);  // trailer
  return out;
}

Bytes encodeBmp24(const Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height();
  // BMP rows fill whole groups of four bytes: 5 pixels need 15 bytes and are padded to 16.
  const size_t rowBytes = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  Bytes out;
  putBmpHeaders(out, w, h, 24, 0, rowBytes * h);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = canvas.color(x, y);
      out.push_back(toByte(c.b));
      out.push_back(toByte(c.g));
      out.push_back(toByte(c.r));
    }
    for (size_t pad = static_cast<size_t>(w) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

Bytes encodeBmp8(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette) {
  const size_t rowBytes = (static_cast<size_t>(width) + 3) & ~size_t{3};
  Bytes out;
  putBmpHeaders(out, width, height, 8, 256, rowBytes * height);
  for (const Rgb& c : palette.colors) {
    out.push_back(toByte(c.b));
    out.push_back(toByte(c.g));
    out.push_back(toByte(c.r));
    // Palette entries are four bytes long, the last one reserved.
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    // There must be at least width * height indices, stored top row first.
    const uint8_t* row = &indices[static_cast<size_t>(y) * width];
    out.insert(out.end(), row, row + width);
    for (size_t pad = static_cast<size_t>(width); pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace demogen
