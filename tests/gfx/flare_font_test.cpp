// SPDX-License-Identifier: GPL-2.0-or-later
// Flares on a real context, and the font picture check.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/flare.h"
#include "gfx/font.h"
#include "gfx/gldriver.h"
#include "gfx/screen_space.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

constexpr int kSize = 128;
const float kWhite[4] = {1, 1, 1, 1};

class FlareTest : public ::testing::Test {
 protected:
  FlareTest() : gl(kSize, kSize) {}
  void SetUp() override {
    std::system("mkdir -p flare");
    writeSolidBmp24("flare/main.bmp", 8, 8, 0xFFFFFF);
    writeSolidGif("flare/FAR1.GIF", 4, 4, 0xFFFFFF);
    for (int i = 1; i <= 13; ++i) writeSolidGif("flare/near" + std::to_string(i) + ".gif", 4, 4, 0xFFFFFF);
    createFlareSet("flare/main.bmp");
    lookThroughACamera();
  }
  void TearDown() override { destroyFlareSet(); }

  // A camera at the origin looking down -z with a 90 degree view.
  void lookThroughACamera() {
    gl.driver()->setDefaultState();
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // A wall across the whole view at depth -z.
  void wallAt(float z) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0, 0, 0.2f);
    glBegin(GL_QUADS);
    glVertex3f(-100, -100, -z);
    glVertex3f(100, -100, -z);
    glVertex3f(100, 100, -z);
    glVertex3f(-100, 100, -z);
    glEnd();
  }
  // Red channel at a window position.
  int redAt(int x, int y) {
    unsigned char rgb[3] = {};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return rgb[0];
  }
  int tested(float x, float y, float z, int depthTest) {
    const float position[3] = {x, y, z};
    screenX = screenY = -1;
    lookThroughACamera();
    return drawFlareTested(kWhite, position, 0, 0, 0.0f, &screenX, &screenY, depthTest);
  }

  ScratchDir dir;
  GlTestContext gl;
  float screenX = -1, screenY = -1;
};

TEST_F(FlareTest, PointInViewIsDrawnAtItsWindowPosition) {
  ASSERT_EQ(tested(0.5f, 0.0f, -2.0f, 1), 1);
  // x = 0.5 / 2 in normalised units: a quarter of the way right of centre.
  EXPECT_NEAR(screenX, kSize * 0.625f, 0.5f);
  EXPECT_NEAR(screenY, kSize * 0.5f, 0.5f);
  EXPECT_GT(redAt(static_cast<int>(screenX), static_cast<int>(screenY)), 200);
  EXPECT_EQ(redAt(2, 2), 0);  // far from the flare nothing is drawn
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(FlareTest, PointsOutOfViewAreClipped) {
  EXPECT_EQ(tested(0.0f, 0.0f, 5.0f, 1), 0);   // behind the camera
  EXPECT_EQ(tested(50.0f, 0.0f, -2.0f, 1), 0); // far to the side
  EXPECT_EQ(screenX, -1);
}

TEST_F(FlareTest, NearerSurfaceHidesThePointUnlessTheTestIsOff) {
  const float position[3] = {0, 0, -10};
  lookThroughACamera();
  wallAt(5);
  EXPECT_EQ(drawFlareTested(kWhite, position, 0, 0, 0.0f, &screenX, &screenY, 1), 0);
  EXPECT_EQ(redAt(kSize / 2, kSize / 2), 0);
  lookThroughACamera();
  wallAt(5);
  EXPECT_EQ(drawFlareTested(kWhite, position, 0, 0, 0.0f, &screenX, &screenY, 0), 1);
  EXPECT_GT(redAt(kSize / 2, kSize / 2), 200);
  // A point on the wall itself counts as visible.
  const float onWall[3] = {0, 0, -5};
  lookThroughACamera();
  wallAt(5);
  EXPECT_EQ(drawFlareTested(kWhite, onWall, 0, 0, 0.0f, &screenX, &screenY, 1), 1);
}

TEST_F(FlareTest, GhostsLieOnTheLineThroughTheCentre) {
  lookThroughACamera();
  // At the right edge's middle: ghost 13 (factor -1) lands on the left edge.
  drawFlareAt(kSize - 1, kSize / 2, kWhite, 1, 1, 0.3f, 0.1f, 0.1f);
  EXPECT_GT(redAt(2, kSize / 2), 200);
  EXPECT_EQ(redAt(kSize / 2, 4), 0);  // off the line: dark
  lookThroughACamera();
  drawFlareAt(kSize - 1, kSize / 2, kWhite, 0, 0, 0.0f, 0.1f, 0.1f);  // no ghosts
  EXPECT_EQ(redAt(2, kSize / 2), 0);
}

TEST_F(FlareTest, DestroyingTheSetReleasesEverything) {
  destroyFlareSet();
  EXPECT_EQ(g_flares, nullptr);
  EXPECT_EQ(gl.driver()->textureCache, nullptr);
  destroyFlareSet();  // a second destroy does nothing
}

class FontTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  GlTestContext gl;
};

TEST_F(FontTest, PictureMustBe256Wide) {
  std::system("mkdir -p DATA");
  writeSolidGif("DATA/FONT.GIF", 256, 256, 0xFFFFFF);
  const int baseline = memoryWasted();
  createBitmapFont("Data/font.gif", 60, 25);
  ASSERT_NE(g_font, nullptr);
  EXPECT_EQ(g_font->layoutValueA, 25);
  EXPECT_EQ(g_font->layoutValueB, 60);
  EXPECT_EQ(g_font->material->AlphaCalc, TEX_STENCIL);
  destroyBitmapFont();
  EXPECT_EQ(g_font, nullptr);
  EXPECT_EQ(memoryWasted(), baseline);

  writeSolidGif("wide.gif", 200, 8, 0xFFFFFF);  // resampled to 256: accepted
  createBitmapFont("wide.gif", 60, 25);
  destroyBitmapFont();

  FatalTrap trap;
  writeSolidGif("narrow.gif", 128, 128, 0xFFFFFF);
  struct Case {
    const char* path;
    int b, a;
    const char* message;
  };
  for (const Case& c : {Case{"narrow.gif", 60, 25, "Bad value !"}, Case{"wide.gif", 0, 25, "Bad value !"},
                        Case{"wide.gif", 60, -1, "Bad value !"},
                        Case{"none.gif", 60, 25,
                             "Texture (none.gif)() preload error ![base]\nnone.gif: cannot be opened: No such file or "
                             "directory"}}) {
    try {
      createBitmapFont(c.path, c.b, c.a);
      ADD_FAILURE() << c.path;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

// A font whose only lit cells are '1' and '?': text is drawn glyph by
// glyph from its cells, capitals for small letters, '?' for what the font
// lacks.
TEST_F(FontTest, TextIsDrawnFromTheGlyphCells) {
  std::vector<uint8_t> indices(256 * 256, 0);
  for (int glyph : {'1' - ' ', '?' - ' '})
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 25; ++x) indices[(glyph / 10 * 25 + y) * 256 + glyph % 10 * 25 + x] = 1;
  writeGif("font.gif", 256, 256, {0x000000, 0xFFFFFF}, indices);
  createBitmapFont("font.gif", 60, 25);
  ASSERT_NE(g_font, nullptr);
  g_driver->setDefaultState();
  glViewport(0, 0, 64, 64);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  loadScreenSpaceMatrices();
  g_font->material->apply(0.0f);
  glDisable(GL_DEPTH_TEST);
  // Four glyphs a quarter of the window wide in the top half: "1", "a"
  // (shown as 'A', dark here), "~" (not in the font: '?', lit), "1".
  drawBitmapText(0.0f, 0.0f, 0.25f, 0.5f, "1a~1");
  const bool expectedLit[4] = {true, false, true, true};
  for (int k = 0; k < 4; ++k) {
    unsigned char rgba[4] = {};
    glReadPixels(k * 16 + 8, 48, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0] > 128, expectedLit[k]) << "glyph " << k;
  }
  unsigned char below[4] = {};
  glReadPixels(8, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);  // the bottom half stays clear
  EXPECT_LT(below[0], 16);
  destroyBitmapFont();
}

}  // namespace
