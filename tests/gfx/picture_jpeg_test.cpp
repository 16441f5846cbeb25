#include <cstdlib>
#include <vector>

#include "picture_test_util.h"

namespace {

using fixtures::makeJpeg;
using picture_test::Bytes;
using picture_test::Decoded;

class JpegTest : public picture_test::PictureTest {};

// Lossy: each channel within this much of what was encoded.
constexpr int kTolerance = 12;

// Four flat 16x16 quadrants of distinct colours in a 32x32 picture,
// interleaved samples. Colour is stored at half resolution and smoothed
// back, so only pixels at least 4 away from a quadrant's edge keep it.
constexpr int kSide = 32;
constexpr int kQuadrant = 16;
constexpr int kMargin = 4;

std::vector<uint8_t> quadrants(int components) {
  const uint8_t colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {240, 240, 240}};
  std::vector<uint8_t> samples;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* colour = colours[(y / kQuadrant) * 2 + x / kQuadrant];
      if (components == 1) samples.push_back(colour[0]);
      else samples.insert(samples.end(), colour, colour + 3);
    }
  return samples;
}

bool insideQuadrant(int x, int y) {
  const int qx = x % kQuadrant, qy = y % kQuadrant;
  return qx >= kMargin && qx < kQuadrant - kMargin && qy >= kMargin && qy < kQuadrant - kMargin;
}

uint32_t expectedPixel(const std::vector<uint8_t>& samples, int components, int x, int y) {
  const uint8_t* s = &samples[(static_cast<size_t>(y) * kSide + x) * components];
  return components == 1 ? s[0] * 0x010101u : (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
}

bool near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kTolerance)
      return false;
  return (a >> 24) == 0 && (b >> 24) == 0;
}

struct ColourCase {
  const char* name;
  int components;
  bool progressive;
};

TEST_F(JpegTest, GreyAndColourPicturesDecodeClose) {
  const ColourCase cases[] = {
      {"grey", 1, false},
      {"colour", 3, false},
      {"progressive colour", 3, true},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> samples = quadrants(c.components);
    const Decoded jpeg(readJpegMemory, makeJpeg(kSide, kSide, c.components, samples, c.progressive));
    ASSERT_EQ(jpeg.result, 1);
    ASSERT_EQ(jpeg.picture.width, kSide);
    ASSERT_EQ(jpeg.picture.height, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        if (!insideQuadrant(x, y)) continue;
        const uint32_t expected = expectedPixel(samples, c.components, x, y);
        EXPECT_PRED2(near, jpeg.rgb(x, y), expected) << x << "," << y;
      }
  }
}

TEST_F(JpegTest, OddSizesKeepTheirSize) {
  const std::vector<uint8_t> samples(7 * 3 * 3, 128);
  const Decoded jpeg(readJpegMemory, makeJpeg(7, 3, 3, samples));
  ASSERT_EQ(jpeg.result, 1);
  EXPECT_EQ(jpeg.picture.width, 7);
  EXPECT_EQ(jpeg.picture.height, 3);
  EXPECT_PRED2(near, jpeg.rgb(6, 2), 0x808080u);
}

TEST_F(JpegTest, FourComponentsAreUnsupported) {
  const std::vector<uint8_t> samples(8 * 8 * 4, 77);
  const Decoded jpeg(readJpegMemory, makeJpeg(8, 8, 4, samples));
  EXPECT_EQ(jpeg.result, 0);
  EXPECT_EQ(jpeg.picture.pixels, nullptr);
  EXPECT_NE(log().find("\n FreeJPG: -- Unsupported num of components !"), std::string::npos);
}

// Offset of the big-endian height in the baseline frame header.
size_t frameHeightOffset(const Bytes& jpeg) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  return 0;
}

struct DamageCase {
  const char* name;
  int height;  // written into the frame header; -1: leave it
  size_t scribbleAt;  // a byte forced to 0; 0: none
  bool reachesLibrary;  // the failure is libjpeg's (logged), not the size rule's
};

TEST_F(JpegTest, DamagedPicturesFailThroughTheErrorHandler) {
  const Bytes good = makeJpeg(kSide, kSide, 3, quadrants(3));
  const size_t height = frameHeightOffset(good);
  ASSERT_GT(height, 0u);
  const DamageCase cases[] = {
      {"height 0", 0, 0, true},
      {"height past the largest side", kMaxPictureSide + 1, 0, false},
      {"far more rows than the data can hold", 16000, 0, false},
      {"broken start-of-image marker", -1, 1, true},
      {"frame header marker lost", -1, height - 4, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    if (c.height >= 0) {
      bytes[height] = static_cast<unsigned char>(c.height >> 8);
      bytes[height + 1] = static_cast<unsigned char>(c.height & 0xFF);
    }
    if (c.scribbleAt > 0) bytes[c.scribbleAt] = 0x00;
    writeWholeFile("program.log", "");
    const Decoded jpeg(readJpegMemory, bytes);
    EXPECT_EQ(jpeg.result, 0);
    EXPECT_EQ(jpeg.picture.pixels, nullptr);
    EXPECT_EQ(log().find("\n FreeJPG: -- Any error !") != std::string::npos, c.reachesLibrary);
    // Refused before a picture of the promised size was allocated.
    EXPECT_EQ(log().find("LARGE_BLOCK"), std::string::npos);
  }
}

// The library itself would pad a cut picture with grey and carry on.
TEST_F(JpegTest, EveryTruncationFailsAndLogsTheLibraryMessage) {
  const Bytes good = makeJpeg(kSide, kSide, 3, quadrants(3));
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    const Decoded jpeg(readJpegMemory, Bytes(good.begin(), good.begin() + static_cast<long>(length)));
    ASSERT_EQ(jpeg.result, 0);
  }
  EXPECT_NE(log().find("\n FreeJPG: -- Premature end of JPEG file "), std::string::npos);
}

}  // namespace
