// SPDX-License-Identifier: GPL-2.0-or-later
// The two resets every drawing path starts from: the program's default GL
// state and the default texture units.
#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include <initializer_list>

#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"

namespace {

void identityTextureMatrix() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

// Front-and-back material colours; the emission is the run's brightness.
void defaultMaterial() {
  const float b = g_settings.brightness;
  const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 1.0f};
  const GLfloat diffuse[] = {0.7f, 0.7f, 0.7f, 1.0f};
  const GLfloat specular[] = {0.1f, 0.1f, 0.1f, 1.0f};
  const GLfloat emission[] = {b, b, b, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2.0f);
}

void defaultUnitEnvironment(bool hasEnvCombine) {
  glDisable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (hasEnvCombine) programReplaceCombiner();
}

}  // namespace

// Every combiner value any pass changes is put back, the alpha half as well
// as the colour half: a material that later switches the unit to GL_COMBINE
// and sets only its colour operation must not inherit the alpha operation of
// the shadow pass (which replaces alpha with the stored depth and so made
// every faded overlay picture opaque).
void programReplaceCombiner() {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_MODULATE);
  static const GLenum kSources[3] = {GL_TEXTURE, GL_PREVIOUS_EXT, GL_CONSTANT_EXT};
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT + i, kSources[i]);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT + i, kSources[i]);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT + i, i < 2 ? GL_SRC_COLOR : GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT + i, GL_SRC_ALPHA);
  }
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_EXT, 1.0f);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void GlDriver::setDefaultState() {
  identityTextureMatrix();

  glDisable(GL_LIGHTING);
  if (g_settings.renormalizeNormals)
    glEnable(GL_NORMALIZE);
  else
    glDisable(GL_NORMALIZE);

  const GLfloat modelAmbient[] = {0.6f, 0.6f, 0.6f, 1.0f};
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);

  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_FOG);
  glDisable(GL_DITHER);

  defaultMaterial();

  glNormal3f(0.0f, 0.0f, 1.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (glext::glSecondaryColor3fEXT != nullptr) glext::glSecondaryColor3fEXT(0.0f, 0.0f, 0.0f);

  glRenderMode(GL_RENDER);
  glShadeModel(GL_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);

  for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                       GL_EDGE_FLAG_ARRAY, GL_INDEX_ARRAY})
    glDisableClientState(array);

  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  applyFrameClip();

  glAlphaFunc(GL_ALWAYS, 0.0f);
  glDisable(GL_ALPHA_TEST);

  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);

  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_POLYGON_OFFSET_FILL);

  glEnable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
}

// Depth and stencil share one 32-bit word per pixel. Clearing the depth
// alone makes Mesa's software rasterizer keep the stencil byte of every
// pixel (a read-modify-write pass over the buffer, the costliest part of a
// small scene's frame), while clearing both is a plain fill. Nothing keeps
// stencil across a depth clear: the one pass that uses it clears it first.
void GlDriver::clearDepth() { glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

void GlDriver::resetTextureUnits() {
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  defaultUnitEnvironment(hasEnvCombine != 0);

  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  defaultUnitEnvironment(hasEnvCombine != 0);

  defaultMaterial();

  for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    glDisable(coordinate);

  identityTextureMatrix();
}

void GlDriver::setFrameClip(const ViewportBox* box) {
  hasFrameClip_ = box != nullptr;
  if (box != nullptr) frameClip_ = *box;
  applyFrameClip();
}

void GlDriver::applyFrameClip() const {
  if (!hasFrameClip_) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(frameClip_.x, frameClip_.y, frameClip_.width, frameClip_.height);
}
