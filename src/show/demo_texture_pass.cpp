// SPDX-License-Identifier: GPL-2.0-or-later
// A texture layer: drawn into the lower-left corner of the back buffer at
// its target texture's size, its alpha set from the layout's alpha line,
// then copied into the target material's texture, which the main scene
// shows in the same frame.
#include "glcompat/gl_entry.h"

#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "scene/scene_player.h"
#include "show/demo_local.h"

namespace {

constexpr int kSmallestTarget = 16;
constexpr int kLargestTarget = 512;

// The name is looked up in the main layer's scene, not the texture layer's own. Both sides must
// lie within 16 to 512, ends included: 512 x 16 passes, 8 x 64 ends the run.
Material* targetMaterial(const Layout& layout, int k) {
  Material* m = layout.mainLayer.scene->findMaterial(layout.targetMaterialNames[k]);
  if (m == nullptr) FATAL("Cannot find material for texgen !");
  const bool fits = m->textureWidth >= kSmallestTarget && m->textureWidth <= kLargestTarget &&
                    m->textureHeight >= kSmallestTarget && m->textureHeight <= kLargestTarget;
  if (!fits || m->Textured == 0) FATAL("Bad value !");
  return m;
}

// The mask keeps the clear off the colours just drawn; it is opened again because it would also
// limit later drawing and clears.
void clearAlphaTo(float a) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The frame's alpha the texture takes, and the material's, from the alpha
// line; the frame's alpha is cleared to it only when the frame is drawn.
void setLayerAlpha(const Layout& layout, int k, float t, Material* m, bool drawn) {
  const AlphaLine& line = layout.alphaLines[k];
  if (line.Alpha_line == 0.0f) {
    if (drawn) clearAlphaTo(m->Alpha);
    return;
  }
  const float a = alphaLineValue(line, t, layout.textureLayers[k].frameLoop);
  if (drawn) clearAlphaTo(a);
  m->Alpha = a;
  m->stencil = 0;
  m->opaque = a >= 0.99f && m->SourceAlpha == GL_SRC_ALPHA && m->DestAlpha == GL_ONE_MINUS_SRC_ALPHA ? 1 : 0;
}

void copyIntoTexture(Material* m) {
  m->frameCopy = 1;
  m->apply(0.0f);
  g_driver->setDefaultState();
  g_driver->readFromDrawnBuffer();
  GL_ERROR_CHECK();
  // Bound by hand after the state reset, since the copy writes to whatever texture the active unit
  // holds.
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, m->BaseBind);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_1D);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m->textureWidth, m->textureHeight);
}

}  // namespace

void renderTextureLayer(const Layout& layout, int k, float deltaFrames, float t, FrameSight sight) {
  selectLayer(layout.textureLayers[k]);
  Material* m = targetMaterial(layout, k);
  g_driver->width = m->textureWidth;
  g_driver->height = m->textureHeight;
  // Only the corner the texture is copied from is kept, and a main layer
  // that clears its background clears whatever the layer's clears left
  // beyond it: the layer's drawing is then kept to the corner.
  const ViewportBox corner{0, 0, m->textureWidth, m->textureHeight};
  const bool cornerOnly = layout.mainLayer.clearBack == 1 && !g_run.drawEverything;
  if (cornerOnly) g_driver->setFrameClip(&corner);
  renderLayer(deltaFrames, t, sight);
  // The texture is seen only through the main layer of the same frame,
  // which draws it again before it is shown.
  const bool drawn = sight == FrameSight::kSeen;
  if (cornerOnly) g_driver->setFrameClip(&corner);  // again: the layer's draws may have moved the scissor
  setLayerAlpha(layout, k, t, m, drawn);
  if (drawn)
    copyIntoTexture(m);
  else
    m->frameCopy = 1;
  if (cornerOnly) g_driver->setFrameClip(nullptr);
}
