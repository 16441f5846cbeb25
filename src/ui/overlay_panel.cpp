// SPDX-License-Identifier: GPL-2.0-or-later
// The tune panel: the shade, the panel picture and the eleven buttons,
// sliding down from above the screen when shown and back up when hidden.
// A slide takes kPanelSlideFrames; it settles (panelShown catches up with
// panelTarget) on the first frame past its end, which is also what lets the
// panel button toggle again.
#include "ui/overlay_local.h"

namespace {

constexpr float kShadeAlpha = 0.4f;
constexpr float kButtonAlpha = 0.95f;

float minf(float a, float b) { return a < b ? a : b; }

// Slide progress 0..1 since the last toggle; settles the panel at the end.
float slideProgress(float time) {
  float f = (time - g_overlay.panelToggleTime) * (1.0f / kPanelSlideFrames);
  if (f > 1.0f) {
    f = 1.0f;
    g_overlay.panelShown = g_overlay.panelTarget;
  }
  return f;
}

// Button colours: under the cursor green, the playing tune yellow, the rest
// grey. The buttons are always drawn below full alpha, so the tint shows.
void buttonColour(int i, float* rgb) {
  if (i == g_overlay.hoveredButton) {
    rgb[0] = 0.0f, rgb[1] = 1.0f, rgb[2] = 0.0f;
  } else if (i == musicCurrentTune()) {
    rgb[0] = 1.0f, rgb[1] = 1.0f, rgb[2] = 0.0f;
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0.6f;
  }
}

// The whole panel at visibility `alpha`, moved down by `offset` (screen
// heights; -1 is just above the top edge).
void drawPanelAt(float alpha, float offset) {
  const OverlayPictures& p = g_overlayPictures;
  beginOverlayPicture(p.panelShade, 1);
  drawOverlayQuad(0.0f, offset, 1.0f, offset + 1.0f, minf(alpha, kShadeAlpha), 0, 1.0f, 1.0f, 1.0f);
  beginOverlayPicture(p.panel, 1);
  drawOverlayQuad(0.0f, offset, 1.0f, offset + 1.0f, alpha, 0, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < kTuneCount; ++i) {
    const OverlayButton& b = g_overlayButtons[i];
    float rgb[3];
    buttonColour(i, rgb);
    beginOverlayPicture(b.material, 1);
    drawOverlayQuad(b.x, b.y + offset, b.x + b.width, b.y + b.height + offset, minf(alpha, kButtonAlpha), 0, rgb[0],
                    rgb[1], rgb[2]);
  }
}

}  // namespace

void drawOverlayPanel(float time) {
  const int target = g_overlay.panelTarget;
  const int shown = g_overlay.panelShown;
  if (target == 1 && shown == 0) {
    const float f = slideProgress(time);
    drawPanelAt(f, f - 1.0f);
  } else if (target == 0 && shown == 1) {
    const float f = slideProgress(time);
    drawPanelAt(1.0f - f, -f);
  } else if (target == 1 && shown == 1) {
    drawPanelAt(1.0f, 0.0f);
  }
}
