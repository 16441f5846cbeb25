// SPDX-License-Identifier: GPL-2.0-or-later
// The loader and logo before the interactive layer, and the pictures and
// their failures.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "gfx/material.h"
#include "overlay_fixture.h"
#include "support/picture_fixtures.h"

namespace {

// The loader is red, the logo green, the screen cleared to black. The logo
// brightens what lies under it by its own colour, so at frame 525 half the
// loader's red stays under half the logo's green. Both are made for the 4:3
// frame: on the square screen they keep their shape between black bars
// above and below.
TEST_F(OverlayTest, LoaderCrossFadesIntoTheLogoWhichFadesOut) {
  struct Case {
    float t;
    int r, g, b;
  };
  // Each frame of a fade moves it by 255 / 150 = 1.7 levels: the bound of
  // 2 levels is what rounding leaves, less than a frame of the fade.
  const Case cases[] = {
      {0.0f, 255, 0, 0},    // the loader alone
      {449.0f, 255, 0, 0},  // still the loader alone
      {450.0f, 255, 0, 0},  // the cross-fade begins
      {451.0f, 253, 2, 0},
      {525.0f, 128, 128, 0},
      {599.0f, 2, 253, 0},
      {600.0f, 0, 255, 0},  // the logo alone
      {601.0f, 0, 253, 0},  // and fading out at once
      {700.0f, 0, 85, 0},   // a third of its brightness
      {749.0f, 0, 2, 0},
      {750.0f, 0, 0, 0},    // gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    frame(c.t);
    EXPECT_RGB_NEAR(at(0.5f, 0.5f), c.r, c.g, c.b, 2);
    EXPECT_RGB_NEAR(at(0.01f, 0.86f), c.r, c.g, c.b, 2);  // over the whole 4:3 frame
    EXPECT_RGB_NEAR(at(0.01f, 0.99f), 0, 0, 0, 2);        // the bar below it
    EXPECT_RGB_NEAR(at(0.99f, 0.01f), 0, 0, 0, 2);        // and the one above
  }
}

// A logo with colour only in its middle: it is drawn only in the bands
// where it has colour, and the frame is the same as when it is drawn over
// the whole screen.
TEST_F(OverlayTest, LogoDrawnWhereItHasColourGivesTheWholeLogosFrame) {
  std::vector<uint8_t> rgb(64 * 64 * 3, 0);
  for (int y = 24; y < 40; ++y)
    for (int x = 16; x < 48; ++x) rgb[3 * (y * 64 + x) + 1] = 220;
  fixtures::writeBytes("Data/butts/crest2.jpg", fixtures::makeJpeg(64, 64, 3, rgb));
  overlayFree();
  overlayLoad();
  auto pixels = [] {
    std::vector<uint8_t> frame(3 * kScreen * kScreen);
    glReadPixels(0, 0, kScreen, kScreen, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    return frame;
  };
  for (float t : {525.0f, 640.0f, 700.0f}) {
    SCOPED_TRACE(t);
    frame(t, 0x405060);
    const std::vector<uint8_t> banded = pixels();
    const PictureBands& bands = overlayLogoBands();
    ASSERT_EQ(bands.width, kScreen);
    long area = 0;
    for (int k = 0; k < bands.count; ++k) area += static_cast<long>(bands.boxes[k].width) * bands.boxes[k].height;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, kScreen * kScreen * 6 / 10);
    overlayLogoBands().count = 1;
    overlayLogoBands().boxes[0] = ViewportBox{0, 0, kScreen, kScreen};
    frame(t, 0x405060);
    EXPECT_TRUE(pixels() == banded);
    overlayLogoBands() = PictureBands{};
  }
  // At 700 a third of the logo's green, over what the rest leaves: 73 + 80 x (1 - 73 / 255).
  EXPECT_RGB_NEAR(at(0.5f, 0.5f), 0x40, 130, 0x60, 2);
  EXPECT_RGB_NEAR(at(0.05f, 0.5f), 0x40, 0x50, 0x60, 1);      // the black side leaves the scene
}

TEST_F(OverlayTest, NothingIsDrawnAndNoInputReadBetweenTheLogoAndTheInteractiveLayer) {
  for (float t : {750.0f, 1000.0f, 1749.0f}) {
    SCOPED_TRACE(t);
    clickAt(490, 5);  // on the panel button
    g_input.lastKey = 37;
    frame(t, 0x336699);
    for (float v : {0.01f, 0.5f, 0.999f}) EXPECT_RGB_NEAR(at(0.5f, v), 0x33, 0x66, 0x99, 1);
    EXPECT_RGB_NEAR(at(0.985f, 0.01f), 0x33, 0x66, 0x99, 1);  // no exit button
    EXPECT_EQ(g_input.mouseButtons, kClickLeft);
    EXPECT_EQ(g_input.lastKey, 37);
    EXPECT_EQ(overlayState().panelTarget, 0);
    EXPECT_EQ(musicCurrentTune(), 0);
  }
  // On its first frame the interactive layer takes the click and draws its
  // buttons: the exit button, away from the mouse, at three quarters of its
  // grey over the scene.
  clickAt(490, 5);
  frame(1750.0f, 0x336699);
  EXPECT_EQ(overlayState().panelTarget, 1);
  EXPECT_EQ(g_input.mouseButtons, 0);
  EXPECT_RGB_NEAR(at(0.995f, 0.004f), 61, 74, 86, 2);
}

TEST_F(OverlayTest, PicturesAreBuiltWithTheirBlendRules) {
  // The logo adds itself over what lies under it.
  frame(600.0f, 0x800000);
  EXPECT_RGB_NEAR(at(0.5f, 0.5f), 128, 255, 0, 2);
  // The button table in screen space: 512ths of the screen.
  const OverlayButton* b = overlayButtons();
  EXPECT_FLOAT_EQ(b[0].x, 231.0f / 512.0f);
  EXPECT_FLOAT_EQ(b[0].y, 69.0f / 512.0f);
  EXPECT_FLOAT_EQ(b[10].width, 175.0f / 512.0f);
  EXPECT_FLOAT_EQ(b[10].height, 34.0f / 512.0f);
  for (int i = 0; i < kTuneCount; ++i) {
    ASSERT_NE(b[i].material, nullptr);
    EXPECT_EQ(b[i].material->AlphaCalc, TEX_CLRBLEND1);
    EXPECT_EQ(b[i].material->MipMap, 0);
  }
}

TEST_F(OverlayTest, LoadingAgainConvertsTheTableFromTheSameNumbers) {
  overlayFree();
  overlayLoad();
  EXPECT_FLOAT_EQ(overlayButtons()[4].x, 365.0f / 512.0f);
}

TEST_F(OverlayTest, PictureLoaderFlags) {
  struct Case {
    int logoBlend, stencil, colourBlend;
    unsigned destAlpha;
    int alphaCalc;
  };
  const Case cases[] = {
      {0, 0, 0, GL_ONE_MINUS_SRC_ALPHA, TEX_SOLID},   {1, 0, 0, GL_ONE_MINUS_SRC_COLOR, TEX_SOLID},
      {0, 1, 0, GL_ONE_MINUS_SRC_ALPHA, TEX_STENCIL}, {0, 0, 1, GL_ONE_MINUS_SRC_ALPHA, TEX_CLRBLEND1},
      {0, 1, 1, GL_ONE_MINUS_SRC_ALPHA, TEX_CLRBLEND1},
  };
  for (const Case& c : cases) {
    Material* m = overlayPicture("Data/panel0.png", c.logoBlend, c.stencil, c.colourBlend, 1.0f);
    EXPECT_STREQ(m->BaseName, "Data/panel0.png");
    EXPECT_EQ(m->SourceAlpha, static_cast<unsigned>(GL_SRC_ALPHA));
    EXPECT_EQ(m->DestAlpha, c.destAlpha);
    EXPECT_EQ(m->AlphaCalc, c.alphaCalc);
    EXPECT_EQ(m->Textured, 1);
    EXPECT_EQ(m->Repeat, 1);
    EXPECT_EQ(m->MipMap, 0);
    EXPECT_EQ(m->Alpha, 1.0f);
    EXPECT_NE(m->BaseBind, 0u);
    m->unload();
    trackedDelete(m);
  }
}

TEST_F(OverlayTest, AMissingPictureIsFatalWithTheMaterialsMessage) {
  overlayFree();
  std::remove("Data/butts/7.png");
  FatalTrap trap;
  try {
    overlayLoad();
    ADD_FAILURE() << "loaded without the picture";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message,
              "Texture (data/butts/7.png)() preload error ![base]\ndata/butts/7.png: cannot be opened: No such file or "
              "directory");
  }
}

TEST_F(OverlayTest, DrawingWithoutThePicturesIsFatal) {
  overlayFree();
  FatalTrap trap;
  for (float t : {100.0f, 1800.0f}) {
    try {
      overlayDraw(t);
      ADD_FAILURE() << "drew at " << t;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Null pointer !");
    }
  }
  try {
    beginOverlayPicture(nullptr, 0);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Null pointer !");
  }
}

}  // namespace
