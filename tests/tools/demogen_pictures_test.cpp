// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's pictures, read back with the program's own decoders:
// every file the show and the panel name is there, decodes at its intended
// size and looks the way its blending needs (clear where it must be clear,
// labels where the buttons need them); the skies meet at their seams; the
// GIF writer's compressor agrees with the decoder.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demogen/demogen.h"
#include "demogen/picture_encode.h"
#include "demogen/picture_gif_lzw.h"
#include "gfx/material.h"
#include "gfx/picture.h"
#include "support/test_support.h"

namespace {

// A decoded picture as 8-bit RGBA, rows top first.
struct Rgba {
  bool ok = false;
  int width = 0, height = 0;
  bool ownAlpha = false;  // a PNG with alpha of its own
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool endsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && strcasecmp(s.c_str() + s.size() - t.size(), tail) == 0;
}

Rgba decode(const std::string& path) {
  Rgba out;
  Picture p;
  unsigned char palette[768] = {};
  int result = 0;
  const bool gif = endsWith(path, ".gif"), png = endsWith(path, ".png");
  if (gif)
    result = readGif(path.c_str(), &p, palette);
  else if (png)
    result = readPng(path.c_str(), &p, &out.ownAlpha);
  else if (endsWith(path, ".jpg"))
    result = readJpeg(path.c_str(), &p);
  else if (endsWith(path, ".bmp"))
    result = readBmp(path.c_str(), &p);
  if (result != 1) return out;
  out.ok = true;
  out.width = p.width;
  out.height = p.height;
  out.pixels.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
    uint8_t* o = &out.pixels[i * 4];
    if (png) {
      std::copy_n(static_cast<const uint8_t*>(p.pixels) + i * 4, 4, o);
    } else if (gif) {
      const uint8_t index = static_cast<const uint8_t*>(p.pixels)[i];
      o[0] = palette[index * 3];
      o[1] = palette[index * 3 + 1];
      o[2] = palette[index * 3 + 2];
      o[3] = 255;
    } else {
      const uint32_t v = static_cast<const uint32_t*>(p.pixels)[i];
      o[0] = static_cast<uint8_t>(v >> 16);
      o[1] = static_cast<uint8_t>(v >> 8);
      o[2] = static_cast<uint8_t>(v);
      o[3] = 255;
    }
  }
  freePicture(&p);
  return out;
}

bool isBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

int countBlack(const Rgba& pic) {
  int n = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) n += isBlack(pic.at(x, y));
  return n;
}

// The brightest channel anywhere on the picture's border.
int brightestOnBorder(const Rgba& pic) {
  int best = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      if (x != 0 && y != 0 && x != pic.width - 1 && y != pic.height - 1) continue;
      best = std::max({best, static_cast<int>(pic.at(x, y)[0]), static_cast<int>(pic.at(x, y)[1]),
                       static_cast<int>(pic.at(x, y)[2])});
    }
  return best;
}

struct Expected {
  const char* name;  // as the program asks for it
  int width, height;
};

// Every picture, named as the show and the panel name them (the folders'
// letter case differs from the files on disk, as in the program).
constexpr Expected kPictures[] = {
    {"DATA/LOADER.JPG", 512, 384},       {"Data/loader.jpg", 512, 384},      {"DATA/FONT.GIF", 256, 256},
    {"flare/CANDLE.JPG", 256, 256},      {"flare/FAR1.GIF", 64, 64},         {"flare/NEAR1.GIF", 64, 64},
    {"flare/NEAR2.GIF", 128, 128},       {"flare/NEAR3.GIF", 64, 64},        {"flare/NEAR4.GIF", 64, 64},
    {"flare/NEAR5.GIF", 32, 32},         {"flare/NEAR6.GIF", 64, 64},        {"flare/NEAR7.GIF", 128, 128},
    {"flare/NEAR8.GIF", 128, 128},       {"flare/NEAR9.GIF", 64, 64},        {"flare/NEAR10.GIF", 64, 64},
    {"flare/NEAR11.GIF", 64, 64},        {"flare/NEAR12.GIF", 128, 128},     {"flare/NEAR13.GIF", 128, 128},
    {"Data/endcv1.jpg", 640, 480},       {"Data/endcv2.jpg", 512, 384},      {"Data/black2.png", 64, 64},
    {"Data/butts/crest2.jpg", 320, 240}, {"Data/ex_clicked.png", 48, 48},    {"Data/ex_unclicked.png", 48, 48},
    {"Data/pan_clicked.png", 48, 48},    {"Data/pan_unclicked.png", 48, 48}, {"Data/panel0.png", 512, 384},
    {"Data/panel1.png", 256, 192},       {"data/butts/0.png", 80, 41},       {"data/butts/1.png", 302, 51},
    {"data/butts/2.png", 156, 51},       {"data/butts/3.png", 174, 51},      {"data/butts/4.png", 236, 51},
    {"data/butts/5.png", 244, 47},       {"data/butts/6.png", 164, 47},      {"data/butts/7.png", 142, 47},
    {"data/butts/8.png", 146, 47},       {"data/butts/9.png", 326, 51},      {"data/butts/10.png", 350, 51},
    {"data/butts/cursor.png", 32, 32},   {"data/butts/ampli.png", 16, 100},  {"DATA/ROCK.JPG", 256, 256},
    {"DATA/METAL.PNG", 128, 128},        {"DATA/TILES.BMP", 128, 128},       {"DATA/GRID.GIF", 64, 64},
    {"DATA/ENV.JPG", 256, 256},          {"DATA/GLOW.PNG", 64, 64},          {"DATA/LEAF.GIF", 64, 64},
    {"DATA/SCREEN.BMP", 128, 128},       {"DATA/WATER.JPG", 200, 150},       {"DATA/FIRE01.PNG", 64, 64},
    {"DATA/FIRE02.PNG", 64, 64},         {"DATA/FIRE03.PNG", 64, 64},        {"DATA/FIRE04.PNG", 64, 64},
    {"DATA/FIRE05.PNG", 64, 64},         {"DATA/FIRE06.PNG", 64, 64},        {"DATA/FIRE07.PNG", 64, 64},
    {"DATA/FIRE08.PNG", 64, 64},         {"DATA/SPARK.PNG", 32, 32},         {"DATA/SKY0.JPG", 256, 256},
    {"DATA/SKY1.JPG", 256, 256},         {"DATA/SKY2.JPG", 256, 256},        {"DATA/SKY3.JPG", 256, 256},
    {"DATA/SKY4.JPG", 256, 256},         {"DATA/SKY5.JPG", 256, 256},        {"DATA/CLOUDS.JPG", 256, 256},
    {"DATA/BLOB.JPG", 128, 128},         {"DATA/KNOT.PNG", 128, 128},        {"DATA/SKIN.JPG", 128, 128},
};

// Generates the pictures once into the scratch folder each test runs in.
class DemogenPictures : public ::testing::Test {
 protected:
  void SetUp() override { demogen::writePictures("."); }
  ScratchDir scratch_;
};

TEST_F(DemogenPictures, EveryPictureDecodesAtItsSize) {
  for (const Expected& e : kPictures) {
    const Rgba pic = decode(e.name);
    ASSERT_TRUE(pic.ok) << e.name;
    EXPECT_EQ(pic.width, e.width) << e.name;
    EXPECT_EQ(pic.height, e.height) << e.name;
  }
}

TEST_F(DemogenPictures, OneFolderPerNameIgnoringCase) {
  // "Data", "data" and "DATA" are one folder on disk, so a case-sensitive
  // file system holds no second copy.
  std::vector<std::string> top;
  for (const auto& entry : std::filesystem::directory_iterator(".")) top.push_back(entry.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"DATA", "flare"}));
}

TEST_F(DemogenPictures, TuneButtonsCarryTheirOwnLabels) {
  std::vector<Rgba> buttons;
  for (int i = 0; i < demogen::kTunes; ++i) {
    buttons.push_back(decode("data/butts/" + std::to_string(i) + ".png"));
    const Rgba& b = buttons.back();
    ASSERT_TRUE(b.ok) << i;
    // The label is white, the brightest and so the most opaque part once
    // alpha is taken from brightness.
    int white = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) white += b.at(x, y)[0] == 255 && b.at(x, y)[1] == 255 && b.at(x, y)[2] == 255;
    EXPECT_GT(white, 40) << i;
    EXPECT_FALSE(b.ownAlpha) << i;
  }
  for (int i = 0; i < demogen::kTunes; ++i)
    for (int j = i + 1; j < demogen::kTunes; ++j)
      EXPECT_FALSE(buttons[i].width == buttons[j].width && buttons[i].height == buttons[j].height &&
                   buttons[i].pixels == buttons[j].pixels)
          << i << " and " << j;
}

TEST_F(DemogenPictures, CutOutPicturesAreBlackAroundTheirShape) {
  // Black is what the black-cut-out rule makes clear: these must have both.
  for (const char* name : {"DATA/FONT.GIF", "data/butts/cursor.png", "DATA/LEAF.GIF", "DATA/GRID.GIF"}) {
    const Rgba pic = decode(name);
    ASSERT_TRUE(pic.ok) << name;
    const int black = countBlack(pic), all = pic.width * pic.height;
    EXPECT_GT(black, all / 10) << name;
    EXPECT_LT(black, all * 19 / 20) << name;
  }
  // The font: the space's cell is empty, the A's cell is not (glyphs from
  // ' ' on, ten to a row in 25-pixel cells).
  const Rgba font = decode("DATA/FONT.GIF");
  auto litInCell = [&](int glyph) {
    int lit = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) lit += !isBlack(font.at((glyph % 10) * 25 + x, (glyph / 10) * 25 + y));
    return lit;
  };
  EXPECT_EQ(litInCell(0), 0);
  EXPECT_GT(litInCell('A' - ' '), 100);
}

TEST_F(DemogenPictures, GlowingPicturesFadeToBlackAtTheirBorder) {
  // Added or blended by brightness, these would show their square edge if
  // the border were not black.
  for (const char* name : {"flare/CANDLE.JPG", "flare/FAR1.GIF", "flare/NEAR5.GIF", "flare/NEAR13.GIF", "DATA/GLOW.PNG",
                           "DATA/SPARK.PNG", "DATA/FIRE01.PNG", "DATA/FIRE08.PNG", "Data/butts/crest2.jpg"}) {
    const Rgba pic = decode(name);
    ASSERT_TRUE(pic.ok) << name;
    EXPECT_LE(brightestOnBorder(pic), 12) << name;
  }
}

TEST_F(DemogenPictures, CornerButtonsAreRoundOnAClearBackground) {
  for (const char* name :
       {"Data/ex_clicked.png", "Data/ex_unclicked.png", "Data/pan_clicked.png", "Data/pan_unclicked.png"}) {
    const Rgba pic = decode(name);
    ASSERT_TRUE(pic.ok) << name;
    EXPECT_TRUE(pic.ownAlpha) << name;
    EXPECT_EQ(pic.at(0, 0)[3], 0) << name;
    EXPECT_EQ(pic.at(24, 24)[3], 255) << name;
  }
  EXPECT_NE(decode("Data/ex_clicked.png").pixels, decode("Data/ex_unclicked.png").pixels);
  EXPECT_NE(decode("Data/pan_clicked.png").pixels, decode("Data/pan_unclicked.png").pixels);
}

// The mean channel difference of two runs of 256 pixels, each from its
// start point in its step direction.
double seamDifference(const Rgba& a, int ax, int ay, int adx, int ady, const Rgba& b, int bx, int by, int bdx,
                      int bdy) {
  double sum = 0.0;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* p = a.at(ax + adx * i, ay + ady * i);
    const uint8_t* q = b.at(bx + bdx * i, by + bdy * i);
    for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
  }
  return sum / (256.0 * 3.0);
}

TEST_F(DemogenPictures, SkyFacesMeetAtTheirSeams) {
  std::vector<Rgba> sky;
  for (int i = 0; i < 6; ++i) sky.push_back(decode("DATA/SKY" + std::to_string(i) + ".JPG"));
  // Around the horizon: each face's right column meets the next face's
  // left column (SKY0 at -y, SKY3 at +x, SKY2 at +y, SKY1 at -x).
  const int around[] = {0, 3, 2, 1};
  for (int k = 0; k < 4; ++k) {
    const int a = around[k], b = around[(k + 1) % 4];
    EXPECT_LT(seamDifference(sky[a], 255, 0, 0, 1, sky[b], 0, 0, 0, 1), 6.0) << a << " | " << b;
  }
  // The zenith's bottom row meets SKY0's top row, the ground's top row its
  // bottom row; SKY2's top row meets the zenith's top row reversed.
  EXPECT_LT(seamDifference(sky[0], 0, 0, 1, 0, sky[4], 0, 255, 1, 0), 6.0);
  EXPECT_LT(seamDifference(sky[0], 0, 255, 1, 0, sky[5], 0, 0, 1, 0), 6.0);
  EXPECT_LT(seamDifference(sky[2], 0, 0, 1, 0, sky[4], 255, 0, -1, 0), 6.0);
  // A wrong pairing does not match: sky against ground.
  EXPECT_GT(seamDifference(sky[0], 0, 0, 1, 0, sky[5], 0, 0, 1, 0), 20.0);
}

TEST_F(DemogenPictures, FlameFrameListNamesTheEightFrames) {
  int count = 0;
  char** names = readMatFrames("DATA/FIRE.ANI", &count);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(count, 8);
  for (int i = 0; i < count; ++i) {
    const Rgba frame = decode(names[i]);
    EXPECT_TRUE(frame.ok && frame.width == 64 && frame.height == 64) << names[i];
  }
  EXPECT_NE(decode(names[0]).pixels, decode(names[1]).pixels);
  freeMatFrames(names, count);
}

TEST(DemogenPictureRuns, SameBytesEveryRun) {
  ScratchDir scratch;
  demogen::makeFolders("a");
  demogen::makeFolders("b");
  demogen::writePictures("a");
  demogen::writePictures("b");
  std::map<std::string, std::string> first, second;
  for (const auto& [dir, files] : {std::pair{"a", &first}, std::pair{"b", &second}})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file())
        (*files)[std::filesystem::relative(entry.path(), dir).string()] = readWholeFile(entry.path().string());
  // One file serves both loader names; the flame's frame list comes on top.
  EXPECT_EQ(first.size(), std::size(kPictures));
  EXPECT_TRUE(first == second);
}

// The GIF writer against the program's GIF decoder: pictures that fill the
// string table many times over (so the compressor must clear it), long runs
// (codes widen quickly) and single pixels.
TEST(DemogenGifWriter, DecoderReadsBackEveryIndex) {
  demogen::Palette palette = demogen::rampPalette({{1, 0, 0}, {0, 0, 1}});
  struct Case {
    int width, height;
    int kind;  // 0 noise, 1 one colour, 2 stripes
  };
  const Case cases[] = {{300, 200, 0}, {256, 256, 1}, {1, 1, 0}, {97, 13, 2}, {1024, 64, 0}, {2, 2, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> indices(static_cast<size_t>(c.width) * c.height);
    demogen::Lcg lcg(42);
    for (size_t i = 0; i < indices.size(); ++i)
      indices[i] = c.kind == 0   ? static_cast<uint8_t>(lcg.below(256))
                   : c.kind == 1 ? 7
                                 : static_cast<uint8_t>((i / 5) % 3);
    const demogen::Bytes file = demogen::encodeGif(c.width, c.height, indices, palette);
    Picture p;
    unsigned char decodedPalette[768] = {};
    ASSERT_EQ(readGifMemory(file.data(), file.size(), &p, decodedPalette), 1) << c.width << "x" << c.height;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), static_cast<const uint8_t*>(p.pixels)))
        << c.width << "x" << c.height << " kind " << c.kind;
    EXPECT_EQ(decodedPalette[3], 255);  // index 1: the first stop, red
    freePicture(&p);
  }
}

// Reads a code stream the way a GIF decoder sizes its codes (the table
// grows by one entry for every code but the first after a clear) and
// reports whether it ends with the end code in its last byte. A decoder that
// stops once the picture is full never reads the end code, so this checks
// what such a decoder cannot: that the end code is written at the width the
// decoder has reached by then.
bool endsWithEndCode(const std::vector<uint8_t>& stream, int minCodeSize) {
  const int clear = 1 << minCodeSize, end = clear + 1;
  int width = minCodeSize + 1, next = clear + 2;
  bool first = true;
  size_t bit = 0;
  while (bit + width <= stream.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (code == end) return (bit + 7) / 8 == stream.size();
    if (!first && next < 4096 && ++next == (1 << width) && width < 12) ++width;
    first = false;
  }
  return false;
}

TEST(DemogenGifWriter, EndCodeFollowsTheDecodersWidth) {
  // Every length of random runs, for every minimum code size: some end just
  // as the table reaches a power of two, where the decoder widens before the
  // end code. A too-narrow end code shows only when the wider one would need
  // one more byte, hence the many sizes.
  for (int minCodeSize = 2; minCodeSize <= 8; ++minCodeSize) {
    std::vector<uint8_t> indices(1200);
    demogen::Lcg lcg(static_cast<uint32_t>(minCodeSize));
    for (uint8_t& i : indices) i = static_cast<uint8_t>(lcg.below(1 << minCodeSize));
    for (size_t n = 1; n <= indices.size(); ++n)
      ASSERT_TRUE(endsWithEndCode(demogen::lzwCompress(indices.data(), n, minCodeSize), minCodeSize))
          << "minimum code size " << minCodeSize << ", length " << n;
  }
}

}  // namespace
