// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the overlay: the pictures, the button table, the fixed screen areas
// and the steps of one overlay frame, shared by the overlay's files. Nothing
// outside src/ui includes this file.
#pragma once

#include "audio/music_player.h"
#include "ui/overlay.h"
#include "ui/overlay_state.h"

// The pictures in the order they are built and freed (the tune buttons live
// in the button table, between the panel shade and the cursor).
struct OverlayPictures {
  Material* loader;
  Material* endCover1;
  Material* endCover2;
  Material* black;
  Material* logo;
  Material* exitOver;   // exit button, mouse over
  Material* exitAway;   // exit button, mouse away
  Material* panelOver;  // panel button, mouse over
  Material* panelAway;  // panel button, mouse away
  Material* panel;
  Material* panelShade;
  Material* cursor;
  Material* levelBar;
};
extern PictureBands g_logoBands;

extern OverlayPictures g_overlayPictures;
extern OverlayButton g_overlayButtons[kTuneCount];
extern OverlayState g_overlay;

// A screen rectangle; lower bounds inside, upper bounds outside.
struct ScreenArea {
  float x0, y0, x1, y1;
  bool contains(float u, float v) const { return x0 <= u && u < x1 && y0 <= v && v < y1; }
};

constexpr ScreenArea kExitArea{0.975f, 0.0f, 1.0f, 0.033333335f};
constexpr ScreenArea kPanelButtonArea{0.95f, 0.0f, 0.975f, 0.033333335f};
constexpr float kCursorWidth = 0.03125f;
constexpr float kCursorHeight = 0.041666668f;

// The steps of an interactive frame, in the order overlayDraw runs them.
void overlayHandleInput(float time);      // overlay_input.cpp
void drawOverlayPanel(float time);        // overlay_panel.cpp
void drawClosingSequence(float time);     // overlay_draw.cpp
