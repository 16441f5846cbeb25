// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/frame_line.h"

#include <cstdio>

#include "gfx/font.h"
#include "gfx/gldriver.h"
#include "ui/overlay.h"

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
  if (!g_shown || g_font == nullptr) return;
  char text[96];
  // A name too long for the buffer is cut at 95 characters in total; a null name leaves just the
  // time.
  std::snprintf(text, sizeof text, "%.1f MS %s", frameMs, name != nullptr ? name : "");
  beginOverlayPicture(g_font->material, 1);
  // Square glyphs whatever the window's shape.
  const float glyphWidth = kGlyphHeight * static_cast<float>(g_driver->height) / static_cast<float>(g_driver->width);
  // In a 1600 by 900 window the width is 0.03 * 900 / 1600 = 0.016875, so a glyph is 27 pixels
  // each way.
  drawBitmapText(kMargin, kMargin, glyphWidth, kGlyphHeight, text);
}
