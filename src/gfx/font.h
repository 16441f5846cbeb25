// SPDX-License-Identifier: GPL-2.0-or-later
// The bitmap font: a font picture as a material and two layout numbers.
// The show loads it at start-up (which checks the picture) and frees it at
// shutdown. The picture holds layoutValueB glyphs from ' ' on, in square
// cells of layoutValueA pixels, as many to a row as fit its 256 pixels.
#pragma once

#include "gfx/material.h"

struct BitmapFont {
  Material* material;
  int layoutValueA;
  int layoutValueB;
};

extern BitmapFont* g_font;

void createBitmapFont(const char* path, int layoutValueB, int layoutValueA);
void destroyBitmapFont();

// Emits one textured quad per character of `text` with the current
// matrices and material (the caller applies g_font->material): the first
// glyph's top-left corner at (x, y), each glyph w by h, left to right, y
// growing downwards as in the screen space of screen_space.h. Small letters
// show as capitals, characters the font lacks as '?'.
void drawBitmapText(float x, float y, float w, float h, const char* text);
