// SPDX-License-Identifier: GPL-2.0-or-later
#include <climits>
#include <vector>

#include "picture_test_util.h"

namespace {

using fixtures::BmpSpec;
using fixtures::makeBmp;
using picture_test::Bytes;
using picture_test::Decoded;

// Feeds BMP files built in memory to readBmpMemory and checks the decoded pixels or the refusal. A
// BmpSpec describes the file, makeBmp turns it into bytes, and Decoded runs the reader and holds
// its result and picture. The spec lists pixels from the top row down whatever the file's row
// order, so the same list serves as the expected output. The refusal cases start from a file that
// decodes and overwrite one header field at a time.
class BmpTest : public picture_test::PictureTest {};

// A picture whose every pixel differs: position in red and green, a tag in blue.
std::vector<uint32_t> distinctPixels(int width, int height) {
  // Values stay distinct only while each product fits its byte: up to 7 columns (6 * 40 = 240) and
  // 6 rows (5 * 50 = 250). Pixel (2, 1) is 0x50320A.
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back((static_cast<uint32_t>(x * 40) << 16) | (y * 50 << 8) | 0x0A);
  return pixels;
}

struct RgbCase {
  const char* name;
  int width;
  int height;  // negative: top-down file
  uint32_t infoSize;
};

TEST_F(BmpTest, TwentyFourBitPicturesArriveTopRowFirst) {
  // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and get 3 more, 5 take 15
  // and get 1, 4 take 12 and get none.
  const RgbCase cases[] = {
      {"1x1", 1, 1, 40},
      {"3 wide, rows padded by 3 bytes, bottom-up", 3, 2, 40},
      {"3 wide, top-down", 3, -2, 40},
      {"5 wide, padded by 1 byte", 5, 3, 40},
      {"4 wide, no padding", 4, 4, 40},
      {"later header version (124 bytes)", 3, 3, 124},
  };
  for (const RgbCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sign only tells the row order in the file; the decoded picture reports a positive
    // height.
    const int rows = c.height < 0 ? -c.height : c.height;
    BmpSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.infoSize = c.infoSize;
    spec.pixels = distinctPixels(c.width, rows);
    const Decoded bmp(readBmpMemory, makeBmp(spec));
    ASSERT_EQ(bmp.result, 1);
    ASSERT_EQ(bmp.picture.width, c.width);
    ASSERT_EQ(bmp.picture.height, rows);
    // BMP stores blue first, so comparing whole 0xRRGGBB values catches swapped channels as well
    // as misplaced rows.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(bmp.rgb(x, y), spec.pixels[y * c.width + x]) << x << "," << y;
  }
}

struct IndexedCase {
  const char* name;
  std::vector<uint32_t> palette;
  // With -1 the test takes the palette's own length as the number of defined colours.
  int64_t coloursUsed;
  uint32_t infoSize;
};

// Indices 0..3 and 200 in a 5x2 picture; colours past the palette are black.
TEST_F(BmpTest, EightBitPicturesLookTheirIndicesUp) {
  // Entry 200 comes to 0xC99258, which cannot be mistaken for the black of an undefined index.
  const std::vector<uint32_t> full = [] {
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < 256; ++i) entries.push_back(i * 0x010203u & 0xFFFFFF);
    return entries;
  }();
  // A one-byte index cannot reach the 44 added entries; they only take up room in the file.
  const std::vector<uint32_t> tooMany = [&] {
    std::vector<uint32_t> entries = full;
    entries.resize(300, 0x123456);
    return entries;
  }();
  const IndexedCase cases[] = {
      {"short palette of 3 entries", {0xFF0000, 0x00FF00, 0x0000FF}, -1, 40},
      {"used-colours 0 means 256", full, 0, 40},
      {"used-colours past 256 read as 256", tooMany, 300, 40},
      {"palette after a 124-byte header", {0x102030, 0x405060, 0x708090, 0xA0B0C0}, -1, 124},
  };
  const std::vector<uint32_t> indices = {0, 1, 2, 3, 200, 3, 2, 1, 0, 0};
  for (const IndexedCase& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec spec;
    spec.width = 5;
    spec.height = 2;
    spec.bitCount = 8;
    spec.pixels = indices;
    spec.palette = c.palette;
    spec.coloursUsed = c.coloursUsed;
    spec.infoSize = c.infoSize;
    const Decoded bmp(readBmpMemory, makeBmp(spec));
    ASSERT_EQ(bmp.result, 1);
    // With three entries, indices 3 and 200 must come out black; with four, only 200; with 256 or
    // more, none of them.
    const size_t defined = c.coloursUsed == 0 ? 256 : std::min<size_t>(c.palette.size(), 256);
    for (int i = 0; i < 10; ++i) {
      const uint32_t expected = indices[i] < defined ? c.palette[indices[i]] : 0;
      EXPECT_EQ(bmp.rgb(i % 5, i / 5), expected) << "pixel " << i;
    }
  }
}

// The last row's padding carries nothing, so a file that stops before it
// still holds the whole picture.
TEST_F(BmpTest, MissingPaddingAfterTheLastRowIsTolerated) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.pixels = distinctPixels(3, 2);
  Bytes bytes = makeBmp(spec);
  // A row of 3 pixels is 9 bytes padded to 12, so these three bytes are exactly the last row's
  // padding. Cutting one more would take part of a pixel.
  bytes.resize(bytes.size() - 3);
  const Decoded bmp(readBmpMemory, bytes);
  ASSERT_EQ(bmp.result, 1);
  EXPECT_EQ(bmp.rgb(2, 1), spec.pixels[5]);
}

struct RefusedCase {
  const char* name;
  size_t offset;  // of a little-endian 32-bit field (16-bit when `narrow`)
  uint32_t value;
  bool narrow;
  const char* logged;  // expected log line, or null for a silent refusal
};

// Damaged or unsupported headers on a valid 8-bit 3x2 picture with a
// 4-entry palette: 14 + 40 + 16 = 70 bytes of headers, 4 bytes per row.
TEST_F(BmpTest, DamagedOrUnsupportedHeadersAreRefused) {
  // The intact file is 78 bytes with 8 bytes of pixels. Four rows would need 16 and two rows of 40
  // pixels 80, while 250 palette entries would need 1000. INT_MIN has its own row because an int
  // cannot hold its negation.
  const RefusedCase cases[] = {
      {"wrong magic", 0, 0x4D42 ^ 0x2020, true, nullptr},
      {"32 bit", 28, 32, true, "\n DEBUG: Bitmap !(24 or 8 bit) cnt = 32 !"},
      {"4 bit", 28, 4, true, "\n DEBUG: Bitmap !(24 or 8 bit) cnt = 4 !"},
      {"run-length compressed", 30, 1, false, "\n DEBUG: Bitmap->Compress == TRUE !"},
      {"width 0", 18, 0, false, nullptr},
      {"negative width", 18, static_cast<uint32_t>(-3), false, nullptr},
      {"width past the largest side", 18, kMaxPictureSide + 1, false, nullptr},
      {"height 0", 22, 0, false, nullptr},
      {"height past the largest side", 22, kMaxPictureSide + 1, false, nullptr},
      {"most negative height", 22, static_cast<uint32_t>(INT_MIN), false, nullptr},
      {"taller than the data", 22, 4, false, nullptr},
      {"wider than the data", 18, 40, false, nullptr},
      {"pixel data past the end", 10, 1000, false, nullptr},
      {"pixel offset near 4 GB", 10, 0xFFFFFFF0u, false, nullptr},
      {"core header size (12)", 14, 12, false, nullptr},
      {"header size moves the palette past the end", 14, 0xFFFFFF00u, false, nullptr},
      {"palette runs past the end", 46, 250, false, nullptr},
  };
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.bitCount = 8;
  spec.pixels = {0, 1, 2, 3, 2, 1};
  spec.palette = {0x111111, 0x222222, 0x333333, 0x444444};
  const Bytes good = makeBmp(spec);
  // The untouched file must decode first, or the refusals below would prove nothing about the
  // changed field.
  ASSERT_EQ(Decoded(readBmpMemory, good).result, 1);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damage from adding up.
    Bytes bytes = good;
    // Writes the low byte first, so 250 becomes FA 00 00 00. Narrow fields get two bytes only: a
    // 32-bit write at 28 would run into the compression field at 30.
    for (size_t i = 0; i < (c.narrow ? 2u : 4u); ++i) bytes[c.offset + i] = static_cast<unsigned char>(c.value >> (8 * i));
    const Decoded bmp(readBmpMemory, bytes);
    EXPECT_EQ(bmp.result, 0);
    EXPECT_EQ(bmp.picture.pixels, nullptr);
    if (c.logged != nullptr) {
      EXPECT_NE(log().find(c.logged), std::string::npos);
    }
  }
}

}  // namespace
