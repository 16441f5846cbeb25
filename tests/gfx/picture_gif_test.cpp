// SPDX-License-Identifier: GPL-2.0-or-later
#include <vector>

#include "picture_test_util.h"

namespace {

using fixtures::Code;
using fixtures::GifSpec;
using fixtures::makeGif;
using fixtures::packCodes;
using fixtures::packSubBlocks;
using picture_test::Bytes;
using picture_test::Decoded;
using picture_test::decodeGif;
using picture_test::g_palette;

class GifTest : public picture_test::PictureTest {};

// 2^bits RGB entries, entry i = (i, 255 - i, i / 2).
std::vector<uint8_t> colourTable(int bits) {
  std::vector<uint8_t> table;
  for (int i = 0; i < (1 << bits); ++i)
    table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
  return table;
}

// A pattern using every index below `colours`, with runs and repeats so
// that the encoder builds long strings.
std::vector<uint8_t> pattern(int width, int height, int colours) {
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>(((x / 3) * 7 + y * 5 + x * y) % colours));
  return indices;
}

GifSpec plainSpec(int width, int height, int minCodeSize) {
  GifSpec spec;
  spec.width = width;
  spec.height = height;
  spec.minCodeSize = minCodeSize;
  const int colours = minCodeSize >= 8 ? 256 : 1 << minCodeSize;
  spec.globalTable = colourTable(minCodeSize >= 8 ? 8 : minCodeSize);
  spec.indices = pattern(width, height, colours);
  return spec;
}

// A 4x2 picture of two colours with no colour table yet: the table tests
// give it the tables they are about.
GifSpec tableTestSpec() {
  GifSpec spec;
  spec.width = 4;
  spec.height = 2;
  spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
  spec.minCodeSize = 2;
  return spec;
}

void expectIndices(const Decoded& gif, const GifSpec& spec) {
  ASSERT_EQ(gif.result, 1);
  ASSERT_EQ(gif.picture.width, spec.width);
  ASSERT_EQ(gif.picture.height, spec.height);
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x)
      ASSERT_EQ(gif.index(x, y), spec.indices[y * spec.width + x]) << x << "," << y;
}

// The example picture from the format's best-known walk-through: 10x10,
// four colours, a graphic-control block, 22 bytes of LZW data.
TEST_F(GifTest, DecodesAWellKnownHandMadeFile) {
  const Bytes bytes = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0A, 0x00, 0x0A, 0x00, 0x91, 0x00, 0x00, 0xFF, 0xFF,
                       0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x00, 0x02, 0x16,
                       0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75, 0xEC, 0x95, 0xFA, 0xA8,
                       0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C, 0x01, 0x00, 0x3B};
  const char* rows[10] = {"1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
                          "2220000111", "2220000111", "2222211111", "2222211111", "2222211111"};
  const Decoded gif(decodeGif, bytes);
  ASSERT_EQ(gif.result, 1);
  ASSERT_EQ(gif.picture.width, 10);
  ASSERT_EQ(gif.picture.height, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(gif.index(x, y), rows[y][x] - '0') << x << "," << y;
  const unsigned char colours[12] = {255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(g_palette, g_palette + 12), std::vector<unsigned char>(colours, colours + 12));
}

TEST_F(GifTest, EveryMinimumCodeSizeFromTwoToNineDecodes) {
  for (int minCodeSize = 2; minCodeSize <= 9; ++minCodeSize) {
    SCOPED_TRACE(minCodeSize);
    const GifSpec spec = plainSpec(13, 7, minCodeSize);
    expectIndices(Decoded(decodeGif, makeGif(spec)), spec);
  }
}

TEST_F(GifTest, MinimumCodeSizesOneAndTenAreRefused) {
  for (int minCodeSize : {0, 1, 10, 11, 255}) {
    SCOPED_TRACE(minCodeSize);
    GifSpec spec = plainSpec(4, 4, 2);
    Bytes bytes = makeGif(spec);
    // The code size is the byte after the image descriptor (no local table).
    const size_t at = 6 + 7 + spec.globalTable.size() + 10;
    ASSERT_EQ(bytes[at], 2);
    bytes[at] = static_cast<unsigned char>(minCodeSize);
    const Decoded gif(decodeGif, bytes);
    EXPECT_EQ(gif.result, 0);
    EXPECT_EQ(gif.picture.pixels, nullptr);
  }
}

struct LayoutCase {
  const char* name;
  int width, height;
  bool interlaced;
  bool extensions;
};

// Pictures as common tools write them: interlaced, with extension blocks
// before the image, large enough to fill the string table many times.
TEST_F(GifTest, CommonLayoutsDecode) {
  const LayoutCase cases[] = {
      {"1x1", 1, 1, false, false},
      {"interlaced, every pass present", 5, 19, true, false},
      {"interlaced, fewer rows than passes", 3, 3, true, false},
      {"interlaced, one row", 4, 1, true, false},
      {"graphic control, comment and application blocks first", 6, 5, false, true},
      {"interlaced with extension blocks", 7, 9, true, true},
      {"table filled and cleared many times", 160, 120, false, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifSpec spec = plainSpec(c.width, c.height, 8);
    spec.interlaced = c.interlaced;
    spec.extensions = c.extensions;
    expectIndices(Decoded(decodeGif, makeGif(spec)), spec);
  }
}

// After 4096 entries an encoder may keep sending 12-bit codes without a
// clear; the table then stays as it is.
TEST_F(GifTest, AFullTableKeepsTwelveBitCodes) {
  GifSpec spec = plainSpec(200, 100, 8);
  for (size_t i = 0; i < spec.indices.size(); ++i) spec.indices[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  spec.imageData = packSubBlocks(fixtures::encodeGifLzw(spec.indices, 8, false));
  spec.useImageData = true;
  expectIndices(Decoded(decodeGif, makeGif(spec)), spec);
}

struct TableCase {
  const char* name;
  bool globalFlag;
  int globalBits;  // table size bits; -1: no global table written
  int localBits;   // -1: no local table
  int expectedBits;        // the palette's defined part comes from...
  bool expectLocal;        // ...the local table (else the global one)
};

TEST_F(GifTest, PaletteComesFromTheTableTheImageUses) {
  const TableCase cases[] = {
      {"global table", true, 3, -1, 3, false},
      {"local table replaces the global one", true, 3, 1, 1, true},
      {"local table and no global table", false, -1, 2, 2, true},
      {"global table read although its flag is clear", false, 2, -1, 2, false},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifSpec spec = tableTestSpec();
    spec.globalFlag = c.globalFlag;
    if (c.globalBits >= 0) spec.globalTable = colourTable(c.globalBits);
    else spec.globalSizeBits = 7;  // what some encoders leave in the size bits without a table
    if (c.localBits >= 0) {
      spec.localTable = colourTable(c.localBits);
      for (uint8_t& value : spec.localTable) value ^= 0x5A;  // tell it from the global table
    }
    const Decoded gif(decodeGif, makeGif(spec));
    expectIndices(gif, spec);
    const std::vector<uint8_t>& table = c.expectLocal ? spec.localTable : spec.globalTable;
    const size_t defined = size_t{3} << c.expectedBits;
    ASSERT_EQ(table.size(), defined);
    for (size_t i = 0; i < 768; ++i) EXPECT_EQ(g_palette[i], i < defined ? table[i] : 0) << "palette byte " << i;
  }
}

struct FlagClearCase {
  const char* name;
  std::vector<uint8_t> tableStart;  // the global table's first bytes; empty: no global table written
  int sizeBits;                     // the screen descriptor's table size bits
  bool extensions;                  // extension blocks before the image
};

// With its flag clear a global table may still be there (our own pictures
// have one), or not (encoders that write local tables only). What follows
// decides: blocks after a table of the size the size bits give mean a
// table, blocks right after the screen descriptor and none past the table
// mean none, whatever the table's first bytes look like.
TEST_F(GifTest, GlobalTableWithItsFlagClearIsTakenWhenBlocksFollowIt) {
  // A graphic-control block and a 2x2 image descriptor with code size 2: a
  // table of eight entries that reads like blocks itself.
  const std::vector<uint8_t> blockLike = {0x21, 0xF9, 4, 1, 10, 0, 3, 0, 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 1};
  const FlagClearCase cases[] = {
      {"table starting with an extension introducer", {0x21}, 1, false},
      {"table starting with an image separator", {0x2C}, 1, false},
      {"table starting with a trailer", {0x3B}, 1, false},
      {"table starting with 0x21 before extension blocks", {0x21, 0xFE, 3}, 2, true},
      {"table that reads like blocks itself", blockLike, 2, false},
      {"no table, image first, size bits 0", {}, 0, false},
      {"no table, image first, size bits 7", {}, 7, false},
      {"no table, extension blocks first, size bits 0", {}, 0, true},
      {"no table, extension blocks first, size bits 7", {}, 7, true},
  };
  for (const FlagClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifSpec spec = tableTestSpec();
    spec.globalFlag = false;
    spec.globalSizeBits = c.sizeBits;
    spec.extensions = c.extensions;
    if (!c.tableStart.empty()) {
      spec.globalTable = colourTable(c.sizeBits + 1);
      std::copy(c.tableStart.begin(), c.tableStart.end(), spec.globalTable.begin());
    }
    const Decoded gif(decodeGif, makeGif(spec));
    expectIndices(gif, spec);
    for (size_t i = 0; i < 768; ++i)
      EXPECT_EQ(g_palette[i], i < spec.globalTable.size() ? spec.globalTable[i] : 0) << "palette byte " << i;
  }
}

struct StreamCase {
  const char* name;
  std::vector<Code> codes;  // minimum code size 2: clear 4, end 5, first free 6
  bool terminated;          // zero-length block after the data
  std::vector<uint8_t> expected;  // a 3x2 picture; empty: the picture is refused
};

// Hand-written code streams at the edges of the LZW rules. Data past the
// picture is dropped; data that stops short of the picture's last pixel
// (damaged, or cut) refuses the picture. Once every pixel is there, a
// missing end code or block terminator does not matter.
TEST_F(GifTest, CodeStreamEdgesDecodeAsDocumented) {
  const StreamCase cases[] = {
      {"no leading clear code", {{1, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}}, true, {1, 2, 1, 2, 2, 1}},
      {"repeated clear codes",
       {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {0, 3}, {1, 3}, {2, 4}, {3, 4}, {0, 4}, {5, 4}}, true, {3, 0, 1, 2, 3, 0}},
      {"first code after a clear not in the table stands for 0",
       {{4, 3}, {7, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}}, true, {0, 2, 0, 2, 2, 0}},
      {"code being defined (string + its first index)",
       {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {3, 4}, {0, 4}, {5, 4}}, true, {1, 1, 1, 2, 3, 0}},
      {"no end code", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}, {2, 4}}, true, {1, 2, 3, 0, 1, 2}},
      {"no end code and no terminator", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}, {2, 4}}, false,
       {1, 2, 3, 0, 1, 2}},
      {"more pixels than the picture holds",
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 4}, {5, 4}}, true, {1, 2, 1, 2, 2, 1}},
      {"codes grow to four bits after entry 7",
       {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {6, 4}, {5, 4}}, true, {0, 1, 2, 3, 0, 1}},
      {"code past the table", {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}, true, {}},
      {"end code before the last pixel", {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}}, true, {}},
      {"terminator before the last pixel", {{4, 3}, {1, 3}, {2, 3}, {3, 3}}, true, {}},
      {"data ends before the last pixel", {{4, 3}, {1, 3}, {2, 3}, {3, 3}}, false, {}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    GifSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.minCodeSize = 2;
    spec.globalTable = colourTable(2);
    Bytes data = packSubBlocks(packCodes(c.codes));
    if (!c.terminated) data.pop_back();
    spec.imageData = data;
    spec.useImageData = true;
    spec.indices = c.expected;
    Bytes bytes = makeGif(spec);
    if (!c.terminated) bytes.pop_back();  // the trailer too: the file ends inside the data
    const Decoded gif(decodeGif, bytes);
    if (c.expected.empty()) {
      EXPECT_EQ(gif.result, 0);
      EXPECT_EQ(gif.picture.pixels, nullptr);
    } else {
      expectIndices(gif, spec);
    }
  }
}

struct CutCase {
  const char* name;
  bool interlaced;
  long length;  // bytes kept; zero or less: the whole file less that many
  bool decodes;
};

// A file cut anywhere before its last pixel's code is refused like a cut
// JPEG, PNG or BMP (silently: the GIF reader logs nothing); only the
// trailer and the image data's terminator may be missing.
TEST_F(GifTest, CutFilesAreRefusedUntilEveryPixelIsThere) {
  GifSpec spec = plainSpec(40, 30, 8);
  const long dataStart = 6 + 7 + static_cast<long>(spec.globalTable.size()) + 10 + 1;  // past the code size
  const CutCase cases[] = {
      {"complete", false, 0, true},
      {"trailer missing", false, -1, true},
      {"terminator and trailer missing", false, -2, true},
      {"interlaced, terminator and trailer missing", true, -2, true},
      {"cut in the middle of the image data", false, -200, false},
      {"interlaced, cut in the middle of the image data", true, -200, false},
      {"cut after the minimum code size", false, dataStart, false},
      {"cut after the first sub-block's length", false, dataStart + 1, false},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    spec.interlaced = c.interlaced;
    const Bytes whole = makeGif(spec);
    ASSERT_EQ(whole[static_cast<size_t>(dataStart) - 1], 8);
    const long length = c.length > 0 ? c.length : static_cast<long>(whole.size()) + c.length;
    const Decoded gif(decodeGif, Bytes(whole.begin(), whole.begin() + length));
    if (c.decodes) {
      expectIndices(gif, spec);
    } else {
      EXPECT_EQ(gif.result, 0);
      EXPECT_EQ(gif.picture.pixels, nullptr);
    }
  }
}

struct HeaderCase {
  const char* name;
  size_t offset;
  std::vector<uint8_t> bytes;
};

// A 2x2 GIF with a 4-entry global table: the image descriptor starts at 25.
TEST_F(GifTest, DamagedHeadersAreRefused) {
  const HeaderCase cases[] = {
      {"not a GIF", 0, {'P', 'N', 'G'}},
      {"unknown version", 3, {'9', '0', 'a'}},
      {"width 0", 30, {0, 0}},
      {"height 0", 32, {0, 0}},
      {"width past the largest side", 30, {0xFF, 0xFF}},
      {"far more pixels than the data can fill", 30, {0x80, 0x3E, 0x80, 0x3E}},
      {"no image descriptor", 25, {0x3B}},
      {"unknown block", 25, {0x99}},
      {"local table past the end", 34, {0x87}},
      {"global table past the end", 10, {0xF7}},
  };
  GifSpec spec = plainSpec(2, 2, 2);
  const Bytes good = makeGif(spec);
  ASSERT_EQ(good[25], 0x2C);
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
    const Decoded gif(decodeGif, bytes);
    EXPECT_EQ(gif.result, 0);
    EXPECT_EQ(gif.picture.pixels, nullptr);
    // Refused before a picture of the promised size was allocated.
    EXPECT_EQ(log().find("LARGE_BLOCK"), std::string::npos);
  }
}

TEST_F(GifTest, ExtensionBlockRunningPastTheEndIsRefused) {
  GifSpec spec = plainSpec(2, 2, 2);
  spec.extensions = true;
  Bytes bytes = makeGif(spec);
  const size_t extensionStart = 6 + 7 + spec.globalTable.size();
  ASSERT_EQ(bytes[extensionStart], 0x21);
  bytes.resize(extensionStart + 5);  // inside the graphic-control block
  EXPECT_EQ(Decoded(decodeGif, bytes).result, 0);
}

}  // namespace
