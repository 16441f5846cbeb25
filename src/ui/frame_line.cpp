// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/frame_line.h"

#include <cstdio>

#include "gfx/font.h"
#include "gfx/gldriver.h"
#include "ui/overlay.h"
#include "ui/overlay_state.h"

namespace {

// Keeps an on/off flag that the draw call checks before it formats the time and name and draws
// them through the overlay's screen-space set-up.
bool g_shown = false;
constexpr float kGlyphHeight = 0.03f;  // of the window's height
constexpr float kMargin = 0.01f;

}  // namespace

void toggleFrameLine() { g_shown = !g_shown; }
bool frameLineShown() { return g_shown; }

void drawFrameLine(double frameMs, const char* name) {
  // The closing pictures end the visit: nothing of the author's over them.
  if (!g_shown || g_font == nullptr || overlayState().endingStarted != 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "%.1f MS %s", frameMs, name != nullptr ? name : "");
  beginOverlayPicture(g_font->material, 1);
  // Square glyphs whatever the window's shape.
  const float glyphWidth = kGlyphHeight * static_cast<float>(g_driver->height) / static_cast<float>(g_driver->width);
  // At the bottom-left: the panel's title and buttons and the corner
  // buttons take the top of the screen.
  drawBitmapText(kMargin, 1.0f - kMargin - kGlyphHeight, glyphWidth, kGlyphHeight, text);
}
