// The bitmap font: a font picture as a material and two layout numbers.
// The show loads it at start-up (which checks the picture) and frees it at
// shutdown; nothing draws text with it yet.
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
