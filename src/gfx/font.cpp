// SPDX-License-Identifier: GPL-2.0-or-later
#include "gfx/font.h"

#include "glcompat/gl_entry.h"

#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"

// Cuts glyphs out of one picture of square cells and draws text as a row of quads. g_font is the
// shared state: creation fills it, drawing takes the cell size and glyph count from it, and
// destruction unloads the material, frees both objects and sets it back to null, after which
// drawing does nothing.
BitmapFont* g_font = nullptr;

namespace {
constexpr int kFontPictureWidth = 256;
}

void createBitmapFont(const char* path, int layoutValueB, int layoutValueA) {
  if (layoutValueA <= 0 || layoutValueB <= 0) FATAL("Bad value !");
  g_font = TRACKED_NEW(BitmapFont);
  if (g_font == nullptr) FATAL("Null pointer !");
  g_font->layoutValueA = layoutValueA;
  g_font->layoutValueB = layoutValueB;
  // Black pixels are transparent.
  Material* m = createPictureMaterial(path, 1, TEX_STENCIL);
  g_font->material = m;
  // drawBitmapText divides by this width as a constant, so a picture of another width would give
  // wrong texture coordinates.
  if (m->textureWidth != kFontPictureWidth) FATAL("Bad value !");
}

void drawBitmapText(float x, float y, float w, float h, const char* text) {
  if (g_font == nullptr || text == nullptr) return;
  const int cell = g_font->layoutValueA;
  const int perRow = kFontPictureWidth / cell;
  const float cellUnits = static_cast<float>(cell) / kFontPictureWidth;
  glBegin(GL_QUADS);
  for (const char* c = text; *c != '\0'; ++c, x += w) {
    int code = static_cast<unsigned char>(*c);
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    int glyph = code - ' ';
    if (glyph < 0 || glyph >= g_font->layoutValueB) glyph = '?' - ' ';
    // With 16-pixel cells a row holds 16: 'a' becomes 'A' (65), glyph 33, so column 1, row 2, u
    // 0.0625 and v 0.125.
    const float u = static_cast<float>(glyph % perRow) * cellUnits;
    const float v = static_cast<float>(glyph / perRow) * cellUnits;
    glTexCoord2f(u, v);
    glVertex2f(x, y);
    glTexCoord2f(u + cellUnits, v);
    glVertex2f(x + w, y);
    glTexCoord2f(u + cellUnits, v + cellUnits);
    glVertex2f(x + w, y + h);
    glTexCoord2f(u, v + cellUnits);
    glVertex2f(x, y + h);
  }
  glEnd();
}

void destroyBitmapFont() {
  if (g_font == nullptr) return;
  if (g_font->material != nullptr) {
    g_font->material->unload();
    trackedDelete(g_font->material);
  }
  trackedDelete(g_font);
  g_font = nullptr;
}
