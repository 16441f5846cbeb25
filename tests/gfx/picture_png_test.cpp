// SPDX-License-Identifier: GPL-2.0-or-later
#include <png.h>

#include <vector>

#include "picture_test_util.h"

namespace {

using fixtures::makePng;
using fixtures::PngSpec;
using picture_test::Bytes;
using picture_test::Decoded;
using picture_test::decodePng;
using picture_test::g_hasAlpha;

class PngTest : public picture_test::PictureTest {};

// Expected pixel in the byte order the decoder writes, with colour not multiplied by alpha: a
// fully transparent red stays {255, 0, 0, 0}.
struct Rgba {
  uint8_t r, g, b, a;
};

// The expected list holds six pixels row by row, top row first, whatever the colour type of the
// input.
struct FormatCase {
  const char* name;
  PngSpec spec;  // a 3x2 picture
  std::vector<Rgba> expected;
  bool hasAlpha;
};

// Samples are given unpacked, one number per channel even at 1 or 4 bits, so six pixels take 6
// numbers for grey or palette, 12 for grey with alpha, 18 for RGB and 24 for RGBA.
PngSpec spec3x2(int colourType, int bitDepth, std::vector<uint16_t> samples) {
  PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.colourType = colourType;
  spec.bitDepth = bitDepth;
  spec.samples = std::move(samples);
  return spec;
}

std::vector<FormatCase> formatCases() {
  std::vector<FormatCase> cases;
  cases.push_back({"RGB, no alpha",
                   spec3x2(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 200, 100, 50, 0, 0, 0}),
                   {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {1, 2, 3, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}},
                   false});
  cases.push_back({"RGBA",
                   spec3x2(PNG_COLOR_TYPE_RGB_ALPHA, 8,
                           {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 9, 8, 7, 6, 1, 1, 1, 1, 250, 251, 252, 253}),
                   {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {9, 8, 7, 6}, {1, 1, 1, 1}, {250, 251, 252, 253}},
                   true});
  cases.push_back({"grey", spec3x2(PNG_COLOR_TYPE_GRAY, 8, {0, 64, 128, 192, 255, 7}),
                   {{0, 0, 0, 255}, {64, 64, 64, 255}, {128, 128, 128, 255}, {192, 192, 192, 255}, {255, 255, 255, 255},
                    {7, 7, 7, 255}},
                   false});
  // A 1 bit sample must be stretched to the full range, so 1 becomes 255 and not 1.
  cases.push_back({"grey, 1 bit", spec3x2(PNG_COLOR_TYPE_GRAY, 1, {1, 0, 1, 0, 0, 1}),
                   {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255},
                    {255, 255, 255, 255}},
                   false});
  // The two middle values repeat one byte (0x8080, 0x1010), so dropping the low byte and scaling
  // by 255/65535 both give 128 and 16.
  cases.push_back({"grey, 16 bit", spec3x2(PNG_COLOR_TYPE_GRAY, 16, {0, 65535, 0x8080, 0x1010, 0xFFFF, 0}),
                   {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {16, 16, 16, 255}, {255, 255, 255, 255},
                    {0, 0, 0, 255}},
                   false});
  cases.push_back({"grey with alpha", spec3x2(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 0, 20, 50, 30, 100, 40, 150, 50, 200, 60, 255}),
                   {{10, 10, 10, 0}, {20, 20, 20, 50}, {30, 30, 30, 100}, {40, 40, 40, 150}, {50, 50, 50, 200},
                    {60, 60, 60, 255}},
                   true});
  // The key turns alpha on without an alpha channel: samples equal to 6 get alpha 0 but keep their
  // grey value, while 5 stays opaque.
  PngSpec greyKey = spec3x2(PNG_COLOR_TYPE_GRAY, 8, {5, 6, 5, 6, 5, 6});
  greyKey.greyTransparent = 6;
  cases.push_back({"grey with a transparent value", greyKey,
                   {{5, 5, 5, 255}, {6, 6, 6, 0}, {5, 5, 5, 255}, {6, 6, 6, 0}, {5, 5, 5, 255}, {6, 6, 6, 0}},
                   true});
  // Samples are palette indexes here, and the palette is a flat list of RGB triples: index 1 picks
  // 40, 50, 60.
  PngSpec palette = spec3x2(PNG_COLOR_TYPE_PALETTE, 4, {0, 1, 2, 2, 1, 0});
  palette.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  cases.push_back({"palette, 4 bit", palette,
                   {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {70, 80, 90, 255}, {40, 50, 60, 255},
                    {10, 20, 30, 255}},
                   false});
  // The case above holds its own copy of the spec, so adding alpha now affects only the next one.
  palette.paletteAlpha = {0, 128};  // the third entry stays opaque
  cases.push_back({"palette with transparency", palette,
                   {{10, 20, 30, 0}, {40, 50, 60, 128}, {70, 80, 90, 255}, {70, 80, 90, 255}, {40, 50, 60, 128},
                    {10, 20, 30, 0}},
                   true});
  // Each sample is the 8 bit value times 257 (200 is 0xC8C8), so the result must equal the plain
  // RGB case.
  cases.push_back({"RGB, 16 bit",
                   spec3x2(PNG_COLOR_TYPE_RGB, 16,
                           {65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0x0101, 0x0202, 0x0303, 0xC8C8, 0x6464, 0x3232, 0, 0, 0}),
                   {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {1, 2, 3, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}},
                   false});
  // At 3x2 the Adam7 passes 2, 3 and 5 are empty. The top row comes from passes 1, 6 and 4, the
  // bottom row from pass 7.
  PngSpec interlaced = spec3x2(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 200, 100, 50, 0, 0, 0});
  interlaced.interlaced = true;
  cases.push_back({"RGB, interlaced", interlaced,
                   {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {1, 2, 3, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}},
                   false});
  return cases;
}

TEST_F(PngTest, EveryColourTypeBecomesEightBitRgba) {
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.name);
    // Start from the wrong answer, so the check below passes only if the decoder really writes the
    // flag.
    g_hasAlpha = !c.hasAlpha;
    const Decoded png(decodePng, makePng(c.spec));
    // Result and size are asserted first because the pixel lookup below relies on the buffer and
    // its width.
    ASSERT_EQ(png.result, 1);
    ASSERT_EQ(png.picture.width, 3);
    ASSERT_EQ(png.picture.height, 2);
    EXPECT_EQ(g_hasAlpha, c.hasAlpha);
    // Index 4, for example, is x 1, y 1. Comparing whole int vectors shows all four channels as
    // numbers in one failure.
    for (int i = 0; i < 6; ++i) {
      const uint8_t* p = png.rgba(i % 3, i / 3);
      const Rgba& e = c.expected[i];
      EXPECT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}), std::vector<int>({e.r, e.g, e.b, e.a})) << "pixel " << i;
    }
  }
}

// A larger interlaced picture: every Adam7 pass holds pixels.
TEST_F(PngTest, InterlacedPicturePutsEveryPassInPlace) {
  PngSpec spec;
  spec.width = 19;
  spec.height = 17;
  spec.colourType = PNG_COLOR_TYPE_RGB;
  spec.interlaced = true;
  // Red encodes the column and green the row, so a misplaced pixel shows up. The largest values,
  // 18 * 13 = 234 and 16 * 15 = 240, still fit in 8 bits.
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x)
      spec.samples.insert(spec.samples.end(), {static_cast<uint16_t>(x * 13), static_cast<uint16_t>(y * 15), 77});
  const Decoded png(decodePng, makePng(spec));
  ASSERT_EQ(png.result, 1);
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x) {
      const uint8_t* p = png.rgba(x, y);
      ASSERT_EQ(p[0], x * 13);
      ASSERT_EQ(p[1], y * 15);
      ASSERT_EQ(p[2], 77);
      ASSERT_EQ(p[3], 255);
    }
}

// The bytes overwrite the good file from the offset on; its length never changes.
struct DamageCase {
  const char* name;
  size_t offset;
  std::vector<uint8_t> bytes;
  bool fixCrc;  // recompute the header chunk's CRC, so that the value itself is judged
};

// Header chunk: length at 8, type at 12, width at 16, height at 20.
TEST_F(PngTest, DamagedPicturesAreRefusedSilently) {
  const Bytes good = makePng(spec3x2(PNG_COLOR_TYPE_RGB, 8, std::vector<uint16_t>(18, 99)));
  // The size cases write big-endian numbers: 0x4001 is 16385, and the eight-byte patch sets width
  // and height both to 16000. Offset 41 lies past the header chunk, whose CRC ends at 32, and past
  // the next chunk's length and type.
  const DamageCase cases[] = {
      {"not a PNG", 1, {'J'}, false},
      {"width 0", 16, {0, 0, 0, 0}, true},
      {"width past the largest side", 16, {0, 0, 0x40, 0x01}, true},
      {"height past the largest side", 20, {0, 0, 0x40, 0x01}, true},
      {"height near 4 G", 20, {0xFF, 0xFF, 0xFF, 0xF0}, true},
      {"far more pixels than the data can hold", 16, {0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80}, true},
      {"bad bit depth", 24, {3}, true},
      {"header CRC wrong", 16, {0, 0, 0, 4}, false},
      {"pixel data CRC wrong", 41, {0xEE}, false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
    // Must come after the patch, since the CRC covers the patched bytes; a stale one would get the
    // file refused before its value mattered. The 8 is where the header chunk starts, right after
    // the signature.
    if (c.fixCrc) fixtures::fixPngChunkCrc(&bytes, 8);
    // Set beforehand so that a refused picture has to clear the flag, not just leave it alone.
    g_hasAlpha = true;
    const Decoded png(decodePng, bytes);
    EXPECT_EQ(png.result, 0);
    EXPECT_EQ(png.picture.pixels, nullptr);
    EXPECT_FALSE(g_hasAlpha);
    // Refused before a picture of the promised size was allocated.
    EXPECT_EQ(log().find("LARGE_BLOCK"), std::string::npos);
  }
}

}  // namespace
