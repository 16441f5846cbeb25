// SPDX-License-Identifier: GPL-2.0-or-later
// Every decoder against every prefix of a small valid file, and against
// inputs no picture starts with. A decoder may fail (0) or succeed with the
// file's size; either way it stays inside the bytes it was given (the
// copies are exactly as long as the prefix, so AddressSanitizer sees any
// read past them) and keeps nothing once the picture is released.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "picture_test_util.h"

namespace {

using picture_test::Bytes;
using picture_test::decodeGif;
using picture_test::DecodeFn;
using picture_test::decodePng;
using picture_test::ExactCopy;

class PictureDamageTest : public picture_test::PictureTest {};

// A file may lose this many bytes at its end and still give its picture
// (trailing chunks, markers or padding nothing is read from).
constexpr size_t kAnyTail = SIZE_MAX;  // not checked: any prefix may succeed
constexpr size_t kJpegEndMarker = 2;
// The trailer, the data's terminator and the bytes that hold nothing but
// the end code (a code is at most 12 bits).
constexpr size_t kGifEnd = 4;

struct Format {
  const char* name;
  DecodeFn decode;
  Bytes file;  // 5x4 unless noted
  size_t losableTail;  // a prefix lacking at most this many bytes may give the picture
};

std::vector<Format> formats() {
  fixtures::GifSpec gif;
  gif.width = 5;
  gif.height = 4;
  gif.minCodeSize = 3;
  for (int i = 0; i < 20; ++i) gif.indices.push_back(static_cast<uint8_t>(i % 8));
  for (int i = 0; i < 24; ++i) gif.globalTable.push_back(static_cast<uint8_t>(i * 10));
  fixtures::GifSpec interlacedGif = gif;
  interlacedGif.height = 9;
  interlacedGif.interlaced = true;
  interlacedGif.extensions = true;
  for (int i = 20; i < 45; ++i) interlacedGif.indices.push_back(static_cast<uint8_t>(i % 5));

  fixtures::BmpSpec bmp24;
  bmp24.width = 5;
  bmp24.height = 4;
  for (uint32_t i = 0; i < 20; ++i) bmp24.pixels.push_back(i * 0x0A0B0C);
  fixtures::BmpSpec bmp8 = bmp24;
  bmp8.bitCount = 8;
  bmp8.height = -4;
  bmp8.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  for (uint32_t& index : bmp8.pixels) index %= 5;

  std::vector<uint8_t> rgb;
  for (int i = 0; i < 5 * 4 * 3; ++i) rgb.push_back(static_cast<uint8_t>(i * 4));
  const std::vector<uint8_t> grey(rgb.begin(), rgb.begin() + 20);
  fixtures::PngSpec png;
  png.width = 5;
  png.height = 4;
  png.colourType = PNG_COLOR_TYPE_PALETTE;
  png.bitDepth = 2;
  png.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  png.paletteAlpha = {0, 100};
  for (int i = 0; i < 20; ++i) png.samples.push_back(static_cast<uint16_t>(i % 3));
  fixtures::PngSpec interlacedPng;
  interlacedPng.width = 9;
  interlacedPng.height = 9;
  interlacedPng.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  interlacedPng.interlaced = true;
  for (int i = 0; i < 9 * 9 * 4; ++i) interlacedPng.samples.push_back(static_cast<uint16_t>(i & 0xFF));

  return {
      {"GIF", decodeGif, fixtures::makeGif(gif), kGifEnd},
      {"interlaced GIF with extensions (5x9)", decodeGif, fixtures::makeGif(interlacedGif), kGifEnd},
      {"24-bit BMP", readBmpMemory, fixtures::makeBmp(bmp24), kAnyTail},
      {"8-bit top-down BMP", readBmpMemory, fixtures::makeBmp(bmp8), kAnyTail},
      {"JPEG", readJpegMemory, fixtures::makeJpeg(5, 4, 3, rgb), kJpegEndMarker},
      {"progressive grey JPEG", readJpegMemory,
       fixtures::makeJpeg(5, 4, 1, grey, fixtures::JpegScans::kProgressive), kJpegEndMarker},
      {"palette PNG with transparency", decodePng, fixtures::makePng(png), kAnyTail},
      {"interlaced RGBA PNG (9x9)", decodePng, fixtures::makePng(interlacedPng), kAnyTail},
  };
}

TEST_F(PictureDamageTest, EveryPrefixOfAFileFailsOrGivesThePictureSize) {
  for (const Format& format : formats()) {
    SCOPED_TRACE(format.name);
    Picture whole;
    ASSERT_EQ(format.decode(format.file.data(), format.file.size(), &whole), 1);
    for (size_t length = 0; length < format.file.size(); ++length) {
      SCOPED_TRACE(length);
      const int before = memoryWasted();
      const ExactCopy copy(format.file, length);
      Picture picture;
      const int result = format.decode(copy.data(), copy.size(), &picture);
      if (result == 1) {
        EXPECT_LE(format.file.size() - length, format.losableTail);
        EXPECT_EQ(picture.width, whole.width);
        EXPECT_EQ(picture.height, whole.height);
        EXPECT_NE(picture.pixels, nullptr);
      } else {
        ASSERT_EQ(result, 0);
        EXPECT_EQ(picture.pixels, nullptr);
      }
      freePicture(&picture);
      ASSERT_EQ(memoryWasted(), before);
    }
    freePicture(&whole);
  }
}

// Each byte of the file in turn set to values that break fields: every
// decoder either refuses or succeeds within the size limits.
TEST_F(PictureDamageTest, SingleByteCorruptionsStayInBounds) {
  for (const Format& format : formats()) {
    SCOPED_TRACE(format.name);
    for (size_t at = 0; at < format.file.size(); ++at) {
      for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        Bytes bytes = format.file;
        bytes[at] = value;
        const ExactCopy copy(bytes, bytes.size());
        Picture picture;
        if (format.decode(copy.data(), copy.size(), &picture) == 1) {
          EXPECT_GE(picture.width, 1);
          EXPECT_LE(picture.width, kMaxPictureSide);
          EXPECT_GE(picture.height, 1);
          EXPECT_LE(picture.height, kMaxPictureSide);
        }
        freePicture(&picture);
      }
    }
  }
}

TEST_F(PictureDamageTest, InputsNoPictureStartsWithAreRefused) {
  const std::vector<Bytes> inputs = {
      {},
      {0},
      Bytes(64, 0x00),
      Bytes(64, 0xFF),
      {'G', 'I', 'F', '8', '9', 'a'},
      {'B', 'M'},
      {0xFF, 0xD8, 0xFF},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
  };
  const DecodeFn decoders[] = {decodeGif, readBmpMemory, readJpegMemory, decodePng};
  for (const DecodeFn decode : decoders) {
    for (const Bytes& input : inputs) {
      SCOPED_TRACE(input.size());
      const ExactCopy copy(input, input.size());
      Picture picture;
      EXPECT_EQ(decode(copy.data(), copy.size(), &picture), 0);
      EXPECT_EQ(picture.pixels, nullptr);
    }
  }
}

TEST_F(PictureDamageTest, NullArgumentsAreRefused) {
  const Bytes gif = fixtures::makeGif([] {
    fixtures::GifSpec spec;
    spec.indices = {0};
    spec.globalTable = std::vector<uint8_t>(6, 0);
    return spec;
  }());
  Picture picture;
  unsigned char palette[768];
  bool alpha = false;
  EXPECT_EQ(readGifMemory(gif.data(), gif.size(), nullptr, palette), 0);
  EXPECT_EQ(readGifMemory(gif.data(), gif.size(), &picture, nullptr), 0);
  EXPECT_EQ(readGifMemory(nullptr, gif.size(), &picture, palette), 0);
  EXPECT_EQ(readBmpMemory(nullptr, 100, &picture), 0);
  EXPECT_EQ(readJpegMemory(nullptr, 100, &picture), 0);
  EXPECT_EQ(readPngMemory(nullptr, 100, &picture, &alpha), 0);
  EXPECT_EQ(readBmpMemory(gif.data(), gif.size(), nullptr), 0);
  freePicture(nullptr);
  freePicture(&picture);  // an empty picture is fine to release
  EXPECT_EQ(picture.pixels, nullptr);
}

}  // namespace
