// SPDX-License-Identifier: GPL-2.0-or-later
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/gldriver.h"
#include "gfx/texture_cache.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Covers a texture's way from picture file to GL: the alpha given to each pixel, the sides it is
// scaled to, and the cache that lets equal requests share one texture. The first two tests call
// the rules directly on tables of numbers. The others load small pictures through the driver in a
// live context, then read back texels, pixels, the reported size or the log. Loads and releases
// are counted, so a shared texture needs one release for each load.
TEST(AlphaRuleTest, PictureAndPngRules) {
  struct Case {
    int rule;
    float alpha;
    unsigned char r, g, b;
    int picture, png;
  };
  // Fractions are cut off, so 0.5 * 255 gives 127. For TEX_CLRBLEND1 the two paths differ: a
  // picture uses the mean, (30 + 60 + 90) / 3 = 60, while png adds red, green and a third of blue.
  // For white that sum is 595 and counts as 255, which gives 126 at half alpha.
  const Case cases[] = {
      {TEX_SOLID, 1.0f, 0, 0, 0, 255, 255},
      {TEX_SOLID, 0.5f, 9, 9, 9, 127, 127},
      {TEX_STENCIL, 1.0f, 0, 0, 0, 0, 0},       // black is cut out
      {TEX_STENCIL, 1.0f, 0, 0, 1, 255, 255},   // anything else is not
      {TEX_STENCIL, 0.5f, 255, 255, 255, 127, 127},
      {TEX_CLRBLEND1, 0.5f, 255, 255, 255, 127, 126},  // png: 127 / 256 * 255
      {TEX_CLRBLEND1, 1.0f, 30, 60, 90, 60, 119},  // png: 255 / 256 * (30 + 60 + 90 / 3)
      {7, 1.0f, 0, 0, 0, 0, 0},                         // unknown rules act as the stencil
      {7, 1.0f, 3, 0, 0, 255, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureAlpha(c.rule, c.alpha, c.r, c.g, c.b), c.picture) << c.rule << " " << int(c.r);
    EXPECT_EQ(pngAlpha(c.rule, c.alpha, c.r, c.g, c.b), c.png) << c.rule << " " << int(c.r);
  }
}

TEST(TextureSizeTest, ValidSidesAndRescaledSides) {
  struct Case {
    int side, max;
    bool valid;
    int rescaled, pngRescaled;
  };
  // Sides go up to the next power of two and stop at max: 300 becomes 512, but 1500 becomes 1024.
  // A side of 2048 is not valid even with a max of 4096, though rescaling leaves it at 2048.
  const Case cases[] = {
      {1, 1024, false, 2, 1},        {2, 1024, true, 2, 2},        {256, 1024, true, 256, 256},
      {300, 1024, false, 512, 512},  {200, 1024, false, 256, 256}, {1024, 1024, true, 1024, 1024},
      {2048, 1024, false, 1024, 1024}, {2048, 4096, false, 2048, 2048}, {1500, 1024, false, 1024, 1024},
      {600, 512, false, 512, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidTextureSide(c.side, c.max), c.valid) << c.side;
    EXPECT_EQ(rescaledTextureSide(c.side, c.max), c.rescaled) << c.side;
    // The third argument is the smallest side allowed. With 1, a side of 1 stays as it is; without
    // the argument it becomes 2.
    EXPECT_EQ(rescaledTextureSide(c.side, c.max, 1), c.pngRescaled) << c.side;
  }
}

// Reads a texture's level 0 back: its size and RGBA bytes.
struct TextureImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// Leaves the texture bound. The bytes come in GL's row order, four to a texel, so the alpha of
// texel n is at n * 4 + 3.
TextureImage readBack(unsigned texture) {
  TextureImage image;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  // Widened before the multiplication, so the product is formed in size_t and not in int.
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

class TextureCacheTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  ScratchDir dir;
  GlTestContext gl;
  GlDriver* d() { return gl.driver(); }
  // Reads the whole log again at each call, so it includes the messages written so far.
  std::string log() const { return readWholeFile("program.log"); }
};

TEST_F(TextureCacheTest, SameFileAndSettingsShareOneTextureIgnoringCase) {
  writeSolidBmp24("Wall.bmp", 4, 4, 0x808080);
  // Taken before the first load, so the last check can show that the cache gave back all it had
  // allocated.
  const int baseline = memoryWasted();
  const unsigned a = d()->loadTexture("WALL.BMP", TEX_SOLID, 1, 1, 1.0f);
  const unsigned b = d()->loadTexture("wall.bmp", TEX_SOLID, 1, 1, 1.0f);
  // From here each request changes one setting against the first, and each change must lead to a
  // texture of its own.
  const unsigned c = d()->loadTexture("wall.bmp", TEX_SOLID, 1, 0, 1.0f);  // clamped: its own
  const unsigned e = d()->loadTexture("wall.bmp", TEX_STENCIL, 1, 1, 1.0f);
  const unsigned f = d()->loadTexture("wall.bmp", TEX_SOLID, 1, 1, 0.5f);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, b);
  EXPECT_NE(c, a);
  EXPECT_NE(e, a);
  EXPECT_NE(f, a);
  // Of five requests only b is a hit; a, c, e and f each read the file.
  EXPECT_EQ(countOccurrences(log(), " ... referenced !"), 1);
  EXPECT_EQ(countOccurrences(log(), " ... from file !"), 4);

  d()->releaseTexture(a);
  EXPECT_TRUE(glIsTexture(a));  // the second user still holds it
  d()->releaseTexture(b);
  EXPECT_FALSE(glIsTexture(a));
  d()->releaseTexture(a);  // unknown now: nothing happens
  for (unsigned t : {c, e, f}) d()->releaseTexture(t);
  // The list is empty again once the last user of each texture has let go.
  EXPECT_EQ(d()->textureCache, nullptr);
  EXPECT_EQ(memoryWasted(), baseline);
}

TEST_F(TextureCacheTest, HitReportsTheSharedTexturesOwnSize) {
  writeSolidBmp24("small.bmp", 16, 32, 0x808080);
  writeSolidBmp24("large.bmp", 64, 64, 0x808080);
  const unsigned small = d()->loadTexture("small.bmp", TEX_SOLID, 0, 1, 1.0f);
  const unsigned large = d()->loadTexture("large.bmp", TEX_SOLID, 0, 1, 1.0f);
  EXPECT_EQ(d()->lastTextureWidth, 64);
  // A second user of the small picture must not be told the large one's size.
  EXPECT_EQ(d()->loadTexture("SMALL.BMP", TEX_SOLID, 0, 1, 1.0f), small);
  EXPECT_EQ(d()->lastTextureWidth, 16);
  EXPECT_EQ(d()->lastTextureHeight, 32);
  // small is listed twice because it was loaded twice.
  for (unsigned t : {small, small, large}) d()->releaseTexture(t);
}

TEST_F(TextureCacheTest, OddSizesAreResampledWithAWarning) {
  struct Case {
    int width, height, texWidth, texHeight;
    bool warned;
  };
  const Case cases[] = {{256, 256, 256, 256, false}, {300, 200, 512, 256, true}, {1, 1, 2, 2, true},
                        {3, 2, 4, 2, true}};
  for (const Case& c : cases) {
    // Each case has its own file name. The log keeps growing, so a shared name could let an
    // earlier warning pass for a later one.
    const std::string name = "p" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp";
    writeSolidBmp24(name, c.width, c.height, 0x00FF00);
    const unsigned t = d()->loadTexture(name.c_str(), TEX_SOLID, 0, 1, 1.0f);
    ASSERT_NE(t, 0u) << name;
    const std::string warning = "\n PROGRAM: -- WARNING: Texture " + name + " will be rescaled ( " +
                                std::to_string(c.width) + " " + std::to_string(c.height) + " ) !";
    EXPECT_EQ(log().find(warning) != std::string::npos, c.warned) << name;
    // For a bitmap the reported size is the one after rescaling, unlike for a png.
    EXPECT_EQ(d()->lastTextureWidth, c.texWidth) << name;
    EXPECT_EQ(d()->lastTextureHeight, c.texHeight) << name;
    const TextureImage image = readBack(t);
    EXPECT_EQ(image.width, c.texWidth) << name;
    EXPECT_EQ(image.height, c.texHeight) << name;
    EXPECT_EQ(image.rgba[1], 255) << name;  // still green after resampling
  }
}

TEST_F(TextureCacheTest, PointSamplingKeepsTheLayout) {
  // 3 x 1: red, green, blue becomes 4 x 2 by point sampling: R R G B per row.
  writeBmp24("rgb.bmp", 3, 1, {0xFF0000, 0x00FF00, 0x0000FF});
  // Column x takes source column x * 3 / 4 rounded down: 0, 0, 1 and 2. Averaging neighbours would
  // give mixed colours instead.
  const unsigned t = d()->loadTexture("rgb.bmp", TEX_SOLID, 0, 1, 1.0f);
  const TextureImage image = readBack(t);
  ASSERT_EQ(image.width, 4);
  const int expectedRed[] = {255, 255, 0, 0};
  const int expectedBlue[] = {0, 0, 0, 255};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(image.rgba[x * 4], expectedRed[x]) << x;
    EXPECT_EQ(image.rgba[x * 4 + 2], expectedBlue[x]) << x;
  }
}

// A texture that does not repeat is drawn to its very edge in its own
// colour: sampling past the last texel must not blend in a black border
// (the dark seam along every edge of a sky box face).
TEST_F(TextureCacheTest, ClampedTexturesKeepTheirEdgeColourUnderLinearFiltering) {
  writeSolidBmp24("white.bmp", 4, 4, 0xFFFFFF);
  // The same white square as a png, so both ways of loading are held to the rule.
  writePng("white.png", 4, 4, 3, std::vector<uint8_t>(4 * 4 * 3, 255));
  for (const char* name : {"white.bmp", "white.png"}) {
    const unsigned t = d()->loadTexture(name, TEX_SOLID, 0, 0, 1.0f);
    ASSERT_NE(t, 0u) << name;
    d()->setDefaultState();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Red behind white: any pixel the quad fails to cover has no green or blue and drops the
    // darkest value to 0.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    // With identity matrices the quad fills the viewport. Its outermost pixels sample at 0.5 / 64,
    // well inside half a texel (1 / 8) from the edge of a texture four wide, which is where a
    // border would be blended in.
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    std::vector<unsigned char> rgb(64 * 64 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int darkest = 255;
    for (int i = 0; i < 64; ++i)
      for (int pixel : {i, 63 * 64 + i, i * 64, i * 64 + 63})  // bottom, top, left and right rows
        for (int c = 0; c < 3; ++c) darkest = std::min<int>(darkest, rgb[pixel * 3 + c]);
    // A black border would take nearly half the weight at the outermost pixels, far below this
    // limit; 250 only leaves room for rounding.
    EXPECT_GE(darkest, 250) << name;
  }
}

TEST_F(TextureCacheTest, StencilRuleCutsOutBlackPixels) {
  // The third pixel is almost black, with red at 1, and has to stay opaque: only exact black is
  // cut out.
  writeBmp24("cut.bmp", 2, 2, {0x000000, 0xFFFFFF, 0x010000, 0x000000});
  const TextureImage image = readBack(d()->loadTexture("cut.bmp", TEX_STENCIL, 0, 1, 1.0f));
  ASSERT_EQ(image.width, 2);
  EXPECT_EQ(image.rgba[3], 0);
  EXPECT_EQ(image.rgba[7], 255);
  EXPECT_EQ(image.rgba[11], 255);
  EXPECT_EQ(image.rgba[15], 0);
}

TEST_F(TextureCacheTest, PngWithoutAlphaGetsTheRuleAndWithAlphaKeepsItsOwn) {
  writePng("white.png", 3, 3, 3, std::vector<uint8_t>(27, 255));
  const unsigned blended = d()->loadTexture("white.png", TEX_CLRBLEND1, 0, 1, 0.5f);
  ASSERT_NE(blended, 0u);
  EXPECT_EQ(d()->lastTextureWidth, 3);  // the size stored in the file
  EXPECT_NE(log().find("Texture white.png will be rescaled ( 3 3 ) !"), std::string::npos);
  // The png path reports the stored side of 3, yet the texture itself has been scaled to 4.
  TextureImage image = readBack(blended);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.rgba[3], 126);

  std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
  writePng("own.png", 2, 1, 4, rgba);
  // The stencil rule would make both pixels 255 here, so 40 and 80 show that the file's own alpha
  // was kept.
  image = readBack(d()->loadTexture("own.png", TEX_STENCIL, 1, 1, 1.0f));
  ASSERT_EQ(image.width, 2);
  EXPECT_EQ(image.rgba[3], 40);
  EXPECT_EQ(image.rgba[7], 80);
}

TEST_F(TextureCacheTest, UnreadableNamesGiveZero) {
  writeSolidBmp24("pic.bmp", 2, 2, 0xFFFFFF);
  // The copy is a readable picture, so its failure below comes from its path, which has a dot in
  // the folder name.
  std::system("mkdir -p dir.v1 && cp pic.bmp dir.v1/pic.bmp");
  writeWholeFile("broken.jpg", "not a picture");
  for (const char* name : {"missing.bmp", "pic", "pic.tga", "dir.v1/pic.bmp", "broken.jpg"})
    EXPECT_EQ(d()->loadTexture(name, TEX_SOLID, 0, 1, 1.0f), 0u) << name;
  // A failed load must not leave an entry behind for a later request to find.
  EXPECT_EQ(d()->textureCache, nullptr);
}

TEST_F(TextureCacheTest, CompressedUploadWhenS3tcStaysOn) {
  // Set after the fixture has created its context, so it holds for the load below.
  g_settings.useS3TC = 1;
  writeSolidBmp24("s3.bmp", 8, 8, 0x336699);
  const unsigned t = d()->loadTexture("s3.bmp", TEX_SOLID, 1, 1, 1.0f);
  // The query reads whatever texture is bound, so the new one has to be bound first.
  glBindTexture(GL_TEXTURE_2D, t);
  GLint compressed = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_ARB, &compressed);
  EXPECT_EQ(compressed, GL_TRUE);
  g_settings.useS3TC = 0;
}

}  // namespace
