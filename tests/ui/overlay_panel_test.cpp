// SPDX-License-Identifier: GPL-2.0-or-later
// The interactive layer: the panel's slide, its buttons and their colours,
// the corner buttons, the cursor and the previous/next keys.
#include "gfx/screenshot.h"
#include "overlay_fixture.h"

namespace {

constexpr float kStart = 1800.0f;
constexpr int kPanelButtonX = 490, kPanelButtonY = 5;
constexpr int kExitX = 505, kExitY = 5;

TEST_F(OverlayTest, PanelSlidesInOverAHundredFramesAndOutAgain) {
  clickAt(kPanelButtonX, kPanelButtonY);
  frame(kStart);
  const OverlayState& s = overlayState();
  EXPECT_EQ(s.panelTarget, 1);
  EXPECT_EQ(s.panelShown, 0);
  EXPECT_EQ(s.panelToggleTime, kStart);
  EXPECT_EQ(g_input.mouseButtons, 0);  // the click is consumed
  moveTo(300, 400);

  // The white panel picture over the black shade, hidden above the screen
  // and sliding down over all of it. Half-way its lower edge is at the
  // middle of the screen, drawn at half alpha; each frame of the slide moves
  // it by a hundredth of the screen and 2.55 levels.
  frame(kStart + 50.0f);
  EXPECT_RGB_NEAR(at(0.5f, 0.25f), 128, 128, 128, 2);
  EXPECT_RGB_NEAR(at(0.5f, 0.75f), 0, 0, 0, 2);
  EXPECT_RGB_NEAR(at(0.5f, 0.49f), 128, 128, 128, 2);  // the lower edge
  EXPECT_RGB_NEAR(at(0.5f, 0.51f), 0, 0, 0, 2);
  frame(kStart + 100.0f);  // in place, not yet settled
  EXPECT_EQ(s.panelShown, 0);
  EXPECT_RGB_NEAR(at(0.5f, 0.9f), 255, 255, 255, 2);
  frame(kStart + 100.5f);
  EXPECT_EQ(s.panelShown, 1);
  EXPECT_RGB_NEAR(at(0.5f, 0.9f), 255, 255, 255, 2);

  clickAt(kPanelButtonX, kPanelButtonY);
  frame(kStart + 200.0f);
  EXPECT_EQ(s.panelTarget, 0);
  moveTo(300, 400);
  frame(kStart + 225.0f);  // a quarter of the way out: the bottom quarter uncovered
  EXPECT_RGB_NEAR(at(0.5f, 0.5f), 191, 191, 191, 2);
  EXPECT_RGB_NEAR(at(0.5f, 0.74f), 191, 191, 191, 2);
  EXPECT_RGB_NEAR(at(0.5f, 0.76f), 0, 0, 0, 2);
  EXPECT_RGB_NEAR(at(0.5f, 0.8f), 0, 0, 0, 2);
  frame(kStart + 301.0f);
  EXPECT_EQ(s.panelShown, 0);
  EXPECT_RGB_NEAR(at(0.5f, 0.5f), 0, 0, 0, 2);
}

TEST_F(OverlayTest, ClicksDuringASlideAreIgnored) {
  clickAt(kPanelButtonX, kPanelButtonY);
  frame(kStart);
  // The panel button again within the slide: no toggle, the click stays.
  clickAt(kPanelButtonX, kPanelButtonY);
  frame(kStart + 40.0f);
  EXPECT_EQ(overlayState().panelTarget, 1);
  EXPECT_EQ(overlayState().panelToggleTime, kStart);
  EXPECT_EQ(g_input.mouseButtons, kClickLeft);
  // A tune button while the panel slides.
  const size_t calls = layer.calls.size();
  clickAt(buttonCentreX(3), buttonCentreY(3) - 40);  // where the sliding button is now
  frame(kStart + 60.0f);
  clickAt(buttonCentreX(3), buttonCentreY(3));  // where it will be
  frame(kStart + 90.0f);
  EXPECT_EQ(overlayState().hoveredButton, -1);
  EXPECT_EQ(musicCurrentTune(), 0);
  EXPECT_EQ(layer.calls.size(), calls);
  EXPECT_EQ(g_input.mouseButtons, kClickLeft);
  // The slide settles while the frame past its end is drawn, after that
  // frame's input; the same click switches the tune on the next frame.
  frame(kStart + 101.0f);
  EXPECT_EQ(overlayState().panelShown, 1);
  EXPECT_EQ(musicCurrentTune(), 0);
  frame(kStart + 102.0f);
  EXPECT_EQ(musicCurrentTune(), 3);
  EXPECT_TRUE(called("load msx/TUNE03.XM -> 2"));
  EXPECT_EQ(g_input.mouseButtons, 0);
}

TEST_F(OverlayTest, ButtonsAreGreenUnderTheCursorYellowForThePlayingTuneGreyOtherwise) {
  const float t = showPanel(kStart);
  moveTo(buttonCentreX(5), buttonCentreY(5));
  frame(t);
  EXPECT_EQ(overlayState().hoveredButton, 5);
  // Read left of the centre: the cursor is drawn from the mouse position on.
  auto centre = [&](int i) { return at((buttonCentreX(i) - 10) / 512.0f, buttonCentreY(i) / 512.0f); };
  // 95 percent of the tint over the white panel.
  EXPECT_RGB_NEAR(centre(5), 13, 255, 13, 6);
  EXPECT_RGB_NEAR(centre(0), 255, 255, 13, 6);
  for (int i : {1, 4, 10}) EXPECT_RGB_NEAR(centre(i), 158, 158, 158, 6);
  writeBackBufferPng(VEXMONT_TEST_OUTPUT_DIR "/overlay-panel.png", kScreen, kScreen);
  // Off every button: none hovered, the panel's own white between them.
  moveTo(10, 300);
  frame(t + 1.0f);
  EXPECT_EQ(overlayState().hoveredButton, -1);
  EXPECT_RGB_NEAR(centre(5), 158, 158, 158, 6);
  EXPECT_RGB_NEAR(at(0.5f, 0.02f + 40.0f / 512.0f), 255, 255, 255, 2);
}

TEST_F(OverlayTest, HoverFollowsTheButtonEdges) {
  const float t = showPanel(kStart);
  struct Case {
    int x, y, hovered;
  };
  const Case cases[] = {
      {231, 69, 0},  {270, 95, 0},  {271, 80, -1}, {250, 96, -1}, {230, 80, -1},  // lower edges in, upper out
      {20, 129, 1},  {171, 140, -1}, {180, 140, -1}, {181, 140, 2}, {424, 258, 10}, {425, 258, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    moveTo(c.x, c.y);
    frame(t);
    EXPECT_EQ(overlayState().hoveredButton, c.hovered);
  }
}

TEST_F(OverlayTest, TuneButtonsSwitchTheMusicOncePerClick) {
  float t = showPanel(kStart);
  clickAt(buttonCentreX(7), buttonCentreY(7));
  frame(t++);
  EXPECT_EQ(musicCurrentTune(), 7);
  EXPECT_EQ(g_input.mouseButtons, 0);
  // The playing tune's button restarts nothing.
  const size_t calls = layer.calls.size();
  clickAt(buttonCentreX(7), buttonCentreY(7));
  frame(t++);
  EXPECT_EQ(layer.calls.size(), calls);
  EXPECT_EQ(g_input.mouseButtons, 0);
  // Dragging with the button held: every mouse message stores the click
  // again, so each button passed over switches to its tune in turn.
  for (int tune : {1, 2, 3, 4}) {
    clickAt(buttonCentreX(tune), buttonCentreY(tune));
    frame(t++);
    EXPECT_EQ(musicCurrentTune(), tune);
  }
  // A click beside every button is left for others.
  clickAt(10, 300);
  frame(t++);
  EXPECT_EQ(g_input.mouseButtons, kClickLeft);
  EXPECT_EQ(musicCurrentTune(), 4);
  // A right click is no click for the buttons.
  g_input.mouseX = buttonCentreX(9);
  g_input.mouseY = buttonCentreY(9);
  g_input.mouseButtons = kClickRight;
  frame(t++);
  EXPECT_EQ(musicCurrentTune(), 4);
}

TEST_F(OverlayTest, ArrowKeysSelectThePreviousAndNextTuneRoundThePlaylist) {
  struct Case {
    int from, key, to;
  };
  const Case cases[] = {{0, 37, 10}, {10, 39, 0}, {5, 37, 4}, {5, 39, 6}, {9, 39, 10}};
  float t = kStart;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    musicSelect(c.from);
    g_input.lastKey = c.key;
    frame(t++);
    EXPECT_EQ(musicCurrentTune(), c.to);
    EXPECT_EQ(g_input.lastKey, 0);  // used once
    frame(t++);
    EXPECT_EQ(musicCurrentTune(), c.to);
  }
  // Other keys are left alone.
  g_input.lastKey = 38;
  frame(t++);
  EXPECT_EQ(g_input.lastKey, 38);
  EXPECT_EQ(musicCurrentTune(), 10);
}

TEST_F(OverlayTest, CornerButtonsShowTheirMouseOverPictures) {
  moveTo(300, 300);
  frame(kStart);
  // Three quarters of the darker picture over black.
  EXPECT_RGB_NEAR(at(0.985f, 0.015f), 48, 48, 48, 4);
  EXPECT_RGB_NEAR(at(0.96f, 0.015f), 48, 48, 48, 4);
  EXPECT_RGB_NEAR(at(0.94f, 0.015f), 0, 0, 0, 2);  // left of both
  EXPECT_RGB_NEAR(at(0.96f, 0.05f), 0, 0, 0, 2);   // below both
  // (Pixels read beside the cursor, which is drawn from the mouse position.)
  moveTo(kExitX, kExitY);
  frame(kStart + 1.0f);
  EXPECT_RGB_NEAR(at(0.985f, 0.03f), 191, 191, 191, 4);
  EXPECT_RGB_NEAR(at(0.96f, 0.03f), 48, 48, 48, 4);
  moveTo(kPanelButtonX, kPanelButtonY);
  frame(kStart + 2.0f);
  EXPECT_RGB_NEAR(at(0.998f, 0.03f), 48, 48, 48, 4);
  EXPECT_RGB_NEAR(at(0.953f, 0.03f), 191, 191, 191, 4);
}

TEST_F(OverlayTest, CursorFollowsTheMouseInScreenSpace) {
  moveTo(256, 128);
  frame(kStart);
  EXPECT_FLOAT_EQ(overlayState().mouseU, 0.5f);
  EXPECT_FLOAT_EQ(overlayState().mouseV, 0.25f);
  // 16 by 21 pixels of white from the mouse position on.
  EXPECT_RGB_NEAR(at(0.5f + 1.0f / 512, 0.25f + 1.0f / 512), 255, 255, 255, 2);
  EXPECT_RGB_NEAR(at(0.5f + 15.0f / 512, 0.25f + 20.0f / 512), 255, 255, 255, 2);
  EXPECT_RGB_NEAR(at(0.5f + 17.0f / 512, 0.25f + 10.0f / 512), 0, 0, 0, 2);
  EXPECT_RGB_NEAR(at(0.5f + 8.0f / 512, 0.25f + 22.0f / 512), 0, 0, 0, 2);
  EXPECT_RGB_NEAR(at(0.5f - 2.0f / 512, 0.25f + 10.0f / 512), 0, 0, 0, 2);
}

}  // namespace
