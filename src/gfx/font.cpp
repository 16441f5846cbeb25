#include "gfx/font.h"

#include <GL/gl.h>

#include <cstring>

#include "app/misc.h"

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
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  g_font->material = m;
  std::strncpy(m->BaseName, path, sizeof m->BaseName - 1);
  m->Textured = 1;
  m->Repeat = 1;
  m->MipMap = 0;
  m->WireFrame = 0;
  m->Animated = 0;
  m->Alpha = 1.0f;
  m->SourceAlpha = GL_SRC_ALPHA;
  m->DestAlpha = GL_ONE_MINUS_SRC_ALPHA;
  m->AlphaCalc = TEX_STENCIL;  // black pixels are transparent
  m->load();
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
