// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the picture-decoder tests: the decoders behind one
// signature, exact-size copies of the input (so that AddressSanitizer sees
// any read past the end) and pixel access.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/alloc_tracker.h"
#include "gfx/picture.h"
#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace picture_test {

using fixtures::Bytes;

// Every memory face as one signature; the GIF palette and the PNG alpha
// flag land in statics the tests can look at.
inline unsigned char g_palette[768];
inline bool g_hasAlpha = false;
inline int decodeGif(const unsigned char* data, size_t size, Picture* picture) {
  return readGifMemory(data, size, picture, g_palette);
}
inline int decodePng(const unsigned char* data, size_t size, Picture* picture) {
  return readPngMemory(data, size, picture, &g_hasAlpha);
}
using DecodeFn = int (*)(const unsigned char*, size_t, Picture*);

// The first `size` bytes in a heap block of exactly that size.
class ExactCopy {
 public:
  ExactCopy(const Bytes& bytes, size_t size) : size_(size) {
    if (size > 0) {
      data_.reset(new unsigned char[size]);
      std::memcpy(data_.get(), bytes.data(), size);
    }
  }
  const unsigned char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<unsigned char[]> data_;
  size_t size_;
};

// A decoded picture released at the end of the scope.
struct Decoded {
  Picture picture;
  int result = 0;
  Decoded(DecodeFn decode, const Bytes& bytes) {
    const ExactCopy copy(bytes, bytes.size());
    result = decode(copy.data(), copy.size(), &picture);
  }
  ~Decoded() { freePicture(&picture); }
  uint32_t rgb(int x, int y) const { return static_cast<const uint32_t*>(picture.pixels)[y * picture.width + x]; }
  uint8_t index(int x, int y) const { return static_cast<const uint8_t*>(picture.pixels)[y * picture.width + x]; }
  const uint8_t* rgba(int x, int y) const {
    return static_cast<const uint8_t*>(picture.pixels) + (static_cast<size_t>(y) * picture.width + x) * 4;
  }
};

// Every decoder test runs in a scratch folder (failures write program.log)
// and ends with the tracker holding what it held before: nothing a decoder
// allocated outlives the pictures the test released, and no tracked block
// was written past its end.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { heldBefore_ = memoryWasted(); }
  void TearDown() override {
    EXPECT_EQ(memoryWasted(), heldBefore_);
    EXPECT_EQ(log().find("TabOVERLOAD"), std::string::npos);
  }
  std::string log() const { return readWholeFile("program.log"); }

 private:
  ScratchDir dir_;
  int heldBefore_ = 0;
};

}  // namespace picture_test
