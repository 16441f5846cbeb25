// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/picture_files.h"

#include <fstream>

#include "support/picture_fixtures.h"

namespace {

// Turns plain pixel lists into BMP, GIF and PNG files on disk. Each writer fills a fixture spec,
// has the matching fixtures builder encode it in memory and hands the bytes to writeBytes; the
// solid variants only make a uniform pixel list first. A failed write is not reported here.
void writeBytes(const std::string& path, const fixtures::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void writeBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  fixtures::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.pixels = pixels;
  writeBytes(path, fixtures::makeBmp(spec));
}

void writeSolidBmp24(const std::string& path, int width, int height, uint32_t rgb) {
  // The cast makes the product a size_t, so it can't overflow int.
  writeBmp24(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb));
}

void writeGif(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& indices) {
  fixtures::GifSpec spec;
  spec.width = width;
  spec.height = height;
  spec.indices = indices;
  for (int i = 0; i < 256; ++i) {
    // Short palettes are filled up with black and entries past 256 are ignored, so the table is
    // 768 bytes whatever the caller passes.
    const uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
    spec.globalTable.insert(spec.globalTable.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                     static_cast<uint8_t>(c)});
  }
  writeBytes(path, fixtures::makeGif(spec));
}

void writeSolidGif(const std::string& path, int width, int height, uint32_t rgb) {
  // A palette of one colour, with each pixel pointing at entry 0.
  writeGif(path, width, height, {rgb}, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0));
}

void writePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& bytes) {
  fixtures::PngSpec spec;
  spec.width = width;
  spec.height = height;
  // Any channel count but 4 is written as RGB.
  spec.colourType = channels == 4 ? 6 : 2;  // RGBA or RGB
  spec.samples.assign(bytes.begin(), bytes.end());
  writeBytes(path, fixtures::makePng(spec));
}
