// SPDX-License-Identifier: GPL-2.0-or-later
// The overlay on a real offscreen context, 512 pixels square so that the
// button table's 512ths are whole pixels. Every picture is a small solid
// file of its own colour, written under "Data/" (the lower-case names of
// the tune buttons find it ignoring case), and the music plays on the
// recording sound layer with the clock standing still.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "core/settings.h"
#include "audio/fake_sound_layer.h"
#include "audio/music_player.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"
#include "ui/overlay.h"
#include "ui/overlay_state.h"

constexpr int kScreen = 512;

// The pictures' colours (0xRRGGBB).
constexpr uint32_t kLoaderColour = 0xFF0000;
constexpr uint32_t kLogoColour = 0x00FF00;
constexpr uint32_t kEndCover1Colour = 0x0000FF;
constexpr uint32_t kEndCover2Colour = 0x00FF00;
constexpr uint32_t kCornerOverColour = 0xFFFFFF;  // exit and panel buttons, mouse over
constexpr uint32_t kCornerAwayColour = 0x404040;  // mouse away
constexpr uint32_t kPanelColour = 0xFFFFFF;       // colour blend: white is opaque
constexpr uint32_t kShadeColour = 0x000000;
constexpr uint32_t kButtonColour = 0xFFFFFF;
constexpr uint32_t kCursorColour = 0xFFFFFF;
constexpr uint32_t kLevelBarColour = 0xFFFFFF;

struct Rgb {
  int r, g, b;
};

// Writes every overlay picture under "Data/" in the current folder.
void writeOverlayPictures();

class OverlayTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  OverlayTest();
  void SetUp() override;
  void TearDown() override;

  // Clears to `background` (0xRRGGBB) and draws the overlay for frame `t`.
  void frame(float t, uint32_t background = 0x000000);
  // The pixel at a screen-space point (y down).
  Rgb at(float u, float v);
  // The cursor at pixel (x, y) with no button down, or with a fresh left
  // click as the window procedure stores it.
  void moveTo(int x, int y);
  void clickAt(int x, int y);
  // Pixel at the centre of tune button i, in the button table's 512ths.
  static int buttonCentreX(int i);
  static int buttonCentreY(int i);
  // Toggles the panel at frame t and lets the slide settle; returns the
  // first frame after it.
  float showPanel(float t);
  bool called(const std::string& line) const;

  ScratchDir dir;
  GlTestContext gl{kScreen, kScreen};
  FakeSoundLayer layer;
};

// Colour channels compared with room for JPEG and blending rounding.
#define EXPECT_RGB_NEAR(actual, er, eg, eb, tolerance)           \
  do {                                                           \
    const Rgb rgb_ = (actual);                                   \
    EXPECT_NEAR(rgb_.r, (er), (tolerance)) << "red";             \
    EXPECT_NEAR(rgb_.g, (eg), (tolerance)) << "green";           \
    EXPECT_NEAR(rgb_.b, (eb), (tolerance)) << "blue";            \
  } while (0)
