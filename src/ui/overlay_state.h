// SPDX-License-Identifier: GPL-2.0-or-later
// What the overlay remembers from one frame to the next: the panel's slide,
// the button under the cursor, the cursor in screen space and the closing
// sequence. Everything starts at zero with the program. The timeline only
// calls overlayDraw; this header is for tools and tests that look at the
// state or put the overlay into a given state without running a show.
#pragma once

#include "gfx/picture_bands.h"
#include "ui/overlay.h"

struct OverlayState {
  int panelShown;         // 0/1: the panel's settled state
  int panelTarget;        // 0/1: the state it moves to; differs while it slides
  float panelToggleTime;  // frame of the last toggle
  int hoveredButton;      // tune button under the cursor, -1 for none
  float mouseU, mouseV;   // cursor, screen space
  int exitRequested;      // the exit button was clicked
  int endingStarted;      // the closing sequence runs; input is off
  float endStartTime;     // frame the closing sequence started
};

// The live state; writes take effect at the next overlayDraw.
OverlayState& overlayState();
// Back to the program-start state (all zero). Pictures are left alone.
void overlayResetState();

// Where the logo is drawn: the bands of a width x height viewport where it
// has colour, worked out the first time it is drawn at that size (see
// gfx/picture_bands.h); cleared by overlayLoad and overlayFree. A test can
// put one band over the whole viewport to have the logo drawn whole.
struct PictureBands {
  static constexpr int kMaxBoxes = 64;
  int width, height, count;
  ViewportBox boxes[kMaxBoxes];
};
PictureBands& overlayLogoBands();

// The tune button table, screen space after overlayLoad.
const OverlayButton* overlayButtons();

// Frames a panel slide takes, and the closing sequence's length after which
// playbackFinished is set.
constexpr float kPanelSlideFrames = 100.0f;
constexpr float kClosingFrames = 370.0f;
// Frame from which the interactive layer runs.
constexpr float kInteractiveFrom = 1750.0f;
