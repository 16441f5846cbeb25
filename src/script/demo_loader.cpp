// The loader picture: shown while everything else loads, in both buffers so
// that whichever the window shows holds it.
#include <GL/gl.h>

#include <cstdio>

#include "app/misc.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "script/demo_local.h"

namespace {

constexpr int kLoaderDraws = 8;

Material* loadLoaderMaterial() {
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  std::snprintf(m->BaseName, sizeof m->BaseName, "%s", "DATA/LOADER.JPG");
  m->Textured = 1;
  m->Repeat = 1;
  m->MipMap = 0;
  m->WireFrame = 0;
  m->Animated = 0;
  m->Alpha = 1.0f;
  m->SourceAlpha = GL_SRC_ALPHA;
  m->DestAlpha = GL_ONE_MINUS_SRC_ALPHA;
  m->AlphaCalc = TEX_SOLID;
  m->load();
  return m;
}

// y = 0 at the top of the screen, one unit across each way.
void setScreenProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glScalef(1.0f, -1.0f, 1.0f);
  glTranslatef(0.0f, -1.0f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace

Material* showLoaderPicture() {
  Material* loader = loadLoaderMaterial();
  g_driver->setDefaultState();
  glNormal3f(0.0f, 0.0f, 1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  setScreenProjection();
  loader->apply(0.0f);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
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
  return loader;
}
