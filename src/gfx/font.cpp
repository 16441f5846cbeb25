#include "gfx/font.h"

#include <GL/gl.h>

#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"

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
  if (m->textureWidth != kFontPictureWidth) FATAL("Bad value !");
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
