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
  for (int i = 0; i < kLoaderDraws; ++i) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    g_driver->swapBuffers();
  }
  if (opaque) glEnable(GL_BLEND);
  return loader;
}
