// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdlib>
#include <vector>

#include "picture_test_util.h"

namespace {

using fixtures::JpegScans;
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
  JpegScans scans;
};

TEST_F(JpegTest, GreyAndColourPicturesDecodeClose) {
  const ColourCase cases[] = {
      {"grey", 1, JpegScans::kOne},
      {"colour", 3, JpegScans::kOne},
      {"progressive colour", 3, JpegScans::kProgressive},
      {"colour, one scan per component", 3, JpegScans::kPerComponent},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> samples = quadrants(c.components);
    const Decoded jpeg(readJpegMemory, makeJpeg(kSide, kSide, c.components, samples, c.scans));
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

struct ScanLayout {
  const char* name;
  JpegScans scans;
};

const ScanLayout kLayouts[] = {
    {"one scan", JpegScans::kOne},
    {"progressive", JpegScans::kProgressive},
    {"one scan per component", JpegScans::kPerComponent},
};

// The library itself would pad a cut picture with grey and carry on. Only
// the end-of-image marker (the last two bytes) may be missing.
TEST_F(JpegTest, EveryCutIntoTheScanDataFailsAndLogsTheLibraryMessage) {
  for (const ScanLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Bytes good = makeJpeg(kSide, kSide, 3, quadrants(3), layout.scans);
    for (size_t length = 0; length + 2 < good.size(); ++length) {
      SCOPED_TRACE(length);
      const Decoded jpeg(readJpegMemory, Bytes(good.begin(), good.begin() + static_cast<long>(length)));
      ASSERT_EQ(jpeg.result, 0);
    }
  }
  EXPECT_NE(log().find("\n FreeJPG: -- Premature end of JPEG file "), std::string::npos);
}

// Offset of the last start-of-scan marker. Scan data stuffs a zero after
// every 0xFF byte, so 0xFF 0xDA is always a marker.
size_t lastScanStart(const Bytes& jpeg) {
  size_t last = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
  return last;
}

enum class Cut { kNothing, kEndMarker, kSecondEndMarkerByte, kLastScanByte, kMiddleOfLastScan, kBeforeLastScan };

size_t cutLength(const Bytes& jpeg, Cut cut) {
  switch (cut) {
    case Cut::kNothing: return jpeg.size();
    case Cut::kEndMarker: return jpeg.size() - 2;
    case Cut::kSecondEndMarkerByte: return jpeg.size() - 1;
    case Cut::kLastScanByte: return jpeg.size() - 3;
    case Cut::kMiddleOfLastScan: return (lastScanStart(jpeg) + jpeg.size()) / 2;
    case Cut::kBeforeLastScan: return lastScanStart(jpeg);
  }
  return 0;
}

struct EndCase {
  const char* name;
  Cut cut;
  bool decodes;  // and then gives exactly the complete file's picture
};

// A file whose scans are all there decodes whether or not its end marker
// made it; one that lost any scan data, or a whole scan of a progressive or
// multi-scan file, fails with the library's message. (A single-scan file
// without its one scan has no picture at all.)
TEST_F(JpegTest, OnlyTheEndMarkerMayBeMissing) {
  const EndCase cases[] = {
      {"complete", Cut::kNothing, true},
      {"end marker missing", Cut::kEndMarker, true},
      {"second byte of the end marker missing", Cut::kSecondEndMarkerByte, true},
      {"last byte of scan data missing", Cut::kLastScanByte, false},
      {"cut in the middle of the last scan", Cut::kMiddleOfLastScan, false},
      {"last scan missing", Cut::kBeforeLastScan, false},
  };
  for (const ScanLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const Bytes good = makeJpeg(kSide, kSide, 3, quadrants(3), layout.scans);
    const Decoded whole(readJpegMemory, good);
    ASSERT_EQ(whole.result, 1);
    for (const EndCase& c : cases) {
      SCOPED_TRACE(c.name);
      writeWholeFile("program.log", "");
      const Bytes cut(good.begin(), good.begin() + static_cast<long>(cutLength(good, c.cut)));
      const Decoded jpeg(readJpegMemory, cut);
      if (!c.decodes) {
        EXPECT_EQ(jpeg.result, 0);
        EXPECT_EQ(jpeg.picture.pixels, nullptr);
        EXPECT_NE(log().find("\n FreeJPG: -- Any error !"), std::string::npos);
        EXPECT_NE(log().find("\n FreeJPG: -- Premature end of JPEG file "), std::string::npos) << log();
        continue;
      }
      ASSERT_EQ(jpeg.result, 1);
      ASSERT_EQ(jpeg.picture.width, kSide);
      ASSERT_EQ(jpeg.picture.height, kSide);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(jpeg.rgb(x, y), whole.rgb(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
