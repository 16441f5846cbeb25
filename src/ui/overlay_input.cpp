// SPDX-License-Identifier: GPL-2.0-or-later
// The overlay's input step: the cursor, clicks on the exit, panel and tune
// buttons, and the keys (Space to leave, Left/Right for the previous and
// next tune). A click the overlay acts on is consumed (mouseButtons = 0) so
// that it acts once; the window procedure stores the click code again with
// the next mouse message while the button stays down, which is why dragging
// over the tune buttons with the button held switches to each in turn.
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "platform/platform.h"
#include "ui/overlay_local.h"

OverlayState g_overlay;

namespace {

// A left button held now, or pressed and already released since the last
// frame.
bool clicked() { return g_input.mouseButtons == kClickLeft || g_input.pressedClick == kClickLeft; }

void consumeClick() {
  g_input.mouseButtons = 0;
  g_input.pressedClick = 0;
}

// The key held now, or tapped since the last frame.
bool keyDown(int key) { return g_input.lastKey == key || g_input.pressedKey == key; }

void consumeKey() {
  g_input.lastKey = 0;
  g_input.pressedKey = 0;
}

// Toggling only from a settled panel: a second click during the slide is
// ignored instead of reversing it half-way.
void handlePanelButton(float time) {
  OverlayState& s = g_overlay;
  if (!kPanelButtonArea.contains(s.mouseU, s.mouseV) || !clicked() || s.panelTarget != s.panelShown) return;
  s.panelTarget = s.panelTarget == 0 ? 1 : 0;
  s.panelToggleTime = time;
  consumeClick();
}

int buttonUnderCursor() {
  for (int i = 0; i < kTuneCount; ++i) {
    const OverlayButton& b = g_overlayButtons[i];
    if (b.x <= g_overlay.mouseU && g_overlay.mouseU < b.x + b.width && b.y <= g_overlay.mouseV &&
        g_overlay.mouseV < b.y + b.height)
      return i;
  }
  return -1;
}

// Tune buttons answer only while the panel stands fully shown.
void handleTuneButtons() {
  OverlayState& s = g_overlay;
  if (s.panelTarget != 1 || s.panelShown != 1) {
    s.hoveredButton = -1;
    return;
  }
  s.hoveredButton = buttonUnderCursor();
  if (s.hoveredButton != -1 && clicked()) {
    consumeClick();
    musicSelect(s.hoveredButton);
  }
}

void handleKeys(float time) {
  OverlayState& s = g_overlay;
  // Space is not consumed: it stays recorded until released, which is how a
  // press before the interactive layer still counts once it starts.
  if (keyDown(platform::kVkSpace) || s.exitRequested) {
    s.endingStarted = 1;
    s.endStartTime = time;
  }
  if (keyDown(platform::kVkLeft)) {
    consumeKey();
    const int previous = musicCurrentTune() - 1;
    musicSelect(previous < 0 ? kTuneCount - 1 : previous);
  } else if (keyDown(platform::kVkRight)) {
    consumeKey();
    const int next = musicCurrentTune() + 1;
    musicSelect(next > kTuneCount - 1 ? 0 : next);
  }
}

}  // namespace

void overlayHandleInput(float time) {
  OverlayState& s = g_overlay;
  s.mouseU = static_cast<float>(g_input.mouseX) / static_cast<float>(g_driver->width);
  s.mouseV = static_cast<float>(g_input.mouseY) / static_cast<float>(g_driver->height);
  if (kExitArea.contains(s.mouseU, s.mouseV) && clicked()) {
    s.exitRequested = 1;
    consumeClick();
  }
  handlePanelButton(time);
  handleTuneButtons();
  handleKeys(time);
}

OverlayState& overlayState() { return g_overlay; }

void overlayResetState() { g_overlay = OverlayState{}; }
