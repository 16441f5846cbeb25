// SPDX-License-Identifier: GPL-2.0-or-later
// The loader picture: shown while everything else loads, in both buffers so
// that whichever the window shows holds it.
#include "glcompat/gl_entry.h"

#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "gfx/screen_space.h"
#include "show/demo_local.h"

namespace {

constexpr int kLoaderDraws = 8;

}  // namespace

Material* showLoaderPicture() {
  Material* loader = createPictureMaterial("DATA/LOADER.JPG", 1, TEX_SOLID);
  g_driver->setDefaultState();
  glNormal3f(0.0f, 0.0f, 1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  loadScreenSpaceMatrices();
  loader->apply(0.0f);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Opaque: its blend would leave every pixel as drawn (Material::drawsFullAlpha).
  const bool opaque = loader->drawsFullAlpha();
  if (opaque) glDisable(GL_BLEND);
  // A frame of another shape than 4:3 shows the picture in its own shape
  // between black bars.
  const ViewportBox box = pictureBox(g_driver->width, g_driver->height);
  const float w = static_cast<float>(g_driver->width), h = static_cast<float>(g_driver->height);
  const float x0 = static_cast<float>(box.x) / w, x1 = static_cast<float>(box.x + box.width) / w;
  const float y0 = static_cast<float>(g_driver->height - box.y - box.height) / h;
  const float y1 = static_cast<float>(g_driver->height - box.y) / h;
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (int i = 0; i < kLoaderDraws; ++i) {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
    g_driver->swapBuffers();
  }
  if (opaque) glEnable(GL_BLEND);
  return loader;
}
