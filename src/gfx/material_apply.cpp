// SPDX-License-Identifier: GPL-2.0-or-later
// Material::apply: all the GL state for drawing with a material.
// Afterwards the matrix mode is GL_TEXTURE; unit 0 is selected for textured
// materials without environment map, unit 1 otherwise.
#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include <cmath>
#include <initializer_list>

#include "math/math.h"

namespace {

// Works on whichever texture unit is active. Unless hasEnvCombine is 1 it changes nothing, so a
// mode set just before the call, such as GL_MODULATE, stays in force as the fallback.
void combineWith(GLint combine) {
  if (g_driver->hasEnvCombine != 1) return;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, combine);
}

// Unit 1 comes first so that unit 0 is the active one when the loop ends. applyTextureMatrix and
// the environment branch of applyTextured rely on that and don't select the unit themselves.
void resetUnitsForMaterial() {
  for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
    glext::glActiveTextureARB(unit);
    if (g_driver->hasEnvCombine) programReplaceCombiner();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
}

// Brightness goes in as emission, so it is added to the lit colour whatever the lights do.
// Fixed-function lighting takes the vertex alpha from the diffuse colour alone.
void setMaterialColours(const float* ambient, const float* diffuse, const float* specular, float alpha) {
  const float b = g_settings.brightness;
  const GLfloat a[] = {ambient[0], ambient[1], ambient[2], alpha};
  const GLfloat d[] = {diffuse[0], diffuse[1], diffuse[2], alpha};
  const GLfloat s[] = {specular[0], specular[1], specular[2], alpha};
  const GLfloat e[] = {b, b, b, alpha};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, e);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2.0f);
}

}  // namespace

// update runs before anything is bound, since applyTextured reads BaseBind and EnviBind. Callers
// must select their own matrix mode again afterwards before touching the modelview matrix.
void Material::apply(float time) {
  update(time);
  glLineWidth(1.0f);
  // With colour material on, glColor calls would overwrite the material colours set further down.
  glDisable(GL_COLOR_MATERIAL);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  resetUnitsForMaterial();
  // For other values of Animated the identity loaded by resetUnitsForMaterial stays in place.
  if (Animated == 1) applyTextureMatrix(animationPhase(time));
  if (Textured != 0)
    applyTextured();
  else
    applyUntextured();
}

// T = translation . S . R: texture coordinates are rotated first, then
// scaled, then moved.
void Material::applyTextureMatrix(float p) const {
  // Each quantity is its base plus phase times delta: a BaseTrans of 0.25 with a DeltaTrans of 0.5
  // gives 0.5 at phase 0.5.
  const float axis[3] = {BaseRotAxis[0] + p * DeltaRotAxis[0], BaseRotAxis[1] + p * DeltaRotAxis[1],
                         BaseRotAxis[2] + p * DeltaRotAxis[2]};
  const float angle = BaseRotAngle + p * DeltaRotAngle;
  const float half = std::sin(angle * 0.5f);
  const Quat q{std::cos(angle * 0.5f), axis[0] * half, axis[1] * half, axis[2] * half};
  Matrix34 rotation;
  quatToMatrix34(q, &rotation);
  Matrix4 r;
  toMatrix4(rotation, &r);
  glLoadIdentity();
  // GL multiplies each new matrix on the right, so the call issued last, the rotation, reaches the
  // coordinates first.
  glTranslatef(BaseTrans[0] + p * DeltaTrans[0], BaseTrans[1] + p * DeltaTrans[1], BaseTrans[2] + p * DeltaTrans[2]);
  glScalef(BaseScale[0] + p * DeltaScale[0], BaseScale[1] + p * DeltaScale[1], BaseScale[2] + p * DeltaScale[2]);
  glMultMatrixf(r.m);
}

// Sets the blend factors but leaves GL_BLEND itself alone. A material that is not opaque is still
// hidden by nearer surfaces, yet hides nothing drawn after it.
void Material::applyBlendAndDepth() const {
  glBlendFunc(SourceAlpha, DestAlpha);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(opaque == 1 ? GL_TRUE : GL_FALSE);
}

void Material::applyTextured() const {
  glDisable(GL_TEXTURE_1D);
  glEnable(GL_TEXTURE_2D);
  static const float kAmbient[3] = {0.1f, 0.1f, 0.1f};
  static const float kDiffuse[3] = {0.7f, 0.7f, 0.7f};
  static const float kSpecular[3] = {0.1f, 0.1f, 0.1f};
  // The record's own colours and Alpha are not used here: a fixed grey at alpha 1 carries the
  // lighting, and the texture supplies the rest.
  setMaterialColours(kAmbient, kDiffuse, kSpecular, 1.0f);
  if (EnvMapped == 1) {
    glBindTexture(GL_TEXTURE_2D, BaseBind);
    glEnable(GL_TEXTURE_2D);
    // Coordinate generation is kept per unit; off here, the base texture follows the mesh's own
    // coordinates.
    for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(c);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    combineWith(EnvADD ? GL_ADD : GL_MODULATE);
    glext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, EnviBind);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  } else {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Unit 1 is switched off so that an environment map left by an earlier material doesn't tint
    // this one.
    glext::glActiveTextureARB(GL_TEXTURE1_ARB);
    combineWith(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    glext::glActiveTextureARB(GL_TEXTURE0_ARB);
    combineWith(GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_2D, BaseBind);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  // Acts on the unit the branch above left active: unit 1 with an environment map, otherwise unit
  // 0.
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_Q);
  applyBlendAndDepth();
  // Rejected fragments write no depth either, so holes don't block what lies behind. An alpha byte
  // of 77 (0.302) passes, 76 (0.298) does not.
  if (AlphaCalc == TEX_STENCIL) {
    glAlphaFunc(GL_GREATER, 0.3f);
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  applyCullingAndPolygonMode();
}

void Material::applyUntextured() const {
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_1D);
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_1D);
  applyBlendAndDepth();
  glDisable(GL_ALPHA_TEST);
  applyCullingAndPolygonMode();
  setMaterialColours(Ambient, Diffuse, Specular, Alpha);
}

// Materials that aren't opaque keep their back faces, which can show through the front.
void Material::applyCullingAndPolygonMode() const {
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  if (opaque == 1 && g_settings.backfaceCull == 1)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, WireFrame == 1 ? GL_LINE : GL_FILL);
}
