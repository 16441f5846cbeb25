// SPDX-License-Identifier: GPL-2.0-or-later
// Shadow mapping on the scene player: resources, the depth pass from the
// emitter, texture generation, and the shadowed render.
#include "glcompat/gl_entry.h"
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "gfx/gl_extensions.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "gfx/register_combiners.h"
#include "scene/scene_player.h"
#include "scene/shadow_combiners.h"
#include "scene/shadow_reach.h"

namespace {

constexpr int kFrame = 4;  // texels around the map's edge that keep their initial depth

// Texture-generation matrices, rows of (x, y, z, w) coefficients.
constexpr float kBiasRows[4][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0.5f, 0.5f}, {0, 0, 0, 1}};
// s = depth, t = 256 x depth: with T repeating, the 2D ramp's row is the low
// byte and its column the high byte of a 16-bit depth.
constexpr float kDepthRampRows[4][4] = {{0, 0, 0.5f, 0.5f}, {0, 0, 128.0f, 128.0f}, {0, 0, 0, 0}, {0, 0, 0, 1}};

Matrix4 fromRows(const float rows[4][4]) {
  Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[4 * c + r] = rows[r][c];
  return m;
}

void setPixelStorageForShadows() {
  for (GLenum zero : {GL_PACK_SWAP_BYTES, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                      GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                      GL_UNPACK_SKIP_PIXELS})
    glPixelStorei(zero, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

// The combiner of the selected unit back to "texture replaces", generation
// and texturing off.
void resetShadowUnit() {
  programReplaceCombiner();
  for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(c);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
}

void blackShadowMaterial() {
  const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) glMaterialfv(GL_FRONT_AND_BACK, what, black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

// The alpha test is the depth comparison: every form leaves 1/2 + (stored
// depth - fragment depth) in alpha, so a fragment is darkened when the
// emitter sees something more than `alphaBias` nearer. A passing fragment's
// alpha, below 1/2, then scales what the frame holds. `tieMargin` says how
// equal depths go, whatever rounding the sum met: texture_env_combine sums
// in bytes, where its signed add takes 128/255, so an equal byte already
// counts as shadowed; the 8-bit combiners do the same with a margin of
// minus half a step; the first 16-bit pass must leave equal high bytes to
// the second, so that form keeps ties lit.
void darkeningBlend(float alphaBias, float tieMargin) {
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  glAlphaFunc(GL_LESS, 0.5f - tieMargin - alphaBias);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  blackShadowMaterial();
}

constexpr float kTiesShadowed = -0.5f / 255.0f;
constexpr float kTiesLit = 0.5f / 255.0f;

bool castsOrReceives(const Material* m) { return m->opaque == 1 || m->stencil == 1; }
bool blended(const Material* m) { return m->opaque != 1; }

}  // namespace

void PLAYER_3DS::setUpShadows() {
  GLuint names[3] = {0, 0, 0};
  glGenTextures(3, names);
  shadowTexture = names[0];
  rampTexture1D = names[1];
  rampTexture2D = names[2];
  if (shadowTexture == 0 || rampTexture1D == 0 || rampTexture2D == 0)
    FATAL("PLAYER_3DS::ShadowMap glGenTextures failed !");
  shadowMode = chooseShadowMode(g_driver->hasRegisterCombiners, g_settings.shadowMaps16Bit);
  shadowInternalFormat = shadowMode == kShadowMode16Bit ? GL_LUMINANCE8_ALPHA8 : GL_INTENSITY8;
  shadowUploadFormat = shadowMode == kShadowMode16Bit ? GL_LUMINANCE_ALPHA : GL_LUMINANCE;
  depthReadType = shadowMode == kShadowMode16Bit ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
  writeLog("%s", shadowModeLogLine(shadowMode, g_driver->hasRegisterCombiners,
                                   combinerBackend() == CombinerBackend::kFragmentProgram));
  writeLog("\n PROGRAM: -- 3ds_loader_debug_[%i]", 618);

  const int s = g_settings.shadowMapSize;
  g_driver->setDefaultState();
  setPixelStorageForShadows();
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  g_driver->setDefaultState();
  depthPixels = static_cast<unsigned char*>(TRACKED_MALLOC(2 * s * s));
  if (depthPixels == nullptr) FATAL("Null pointer !");
  shadowBoxes = static_cast<ViewportBox*>(TRACKED_MALLOC(kShadowBoxBudget * static_cast<int>(sizeof(ViewportBox))));
  if (shadowBoxes == nullptr) FATAL("Null pointer !");
  std::memset(depthPixels, 0xFF, static_cast<size_t>(2 * s * s));
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(shadowInternalFormat), s, s, 0, shadowUploadFormat,
               GL_UNSIGNED_BYTE, depthPixels);
  // The two bytes of a 16-bit depth cannot be blended apart (the low byte
  // wraps where the high byte steps), so that map is sampled unfiltered.
  const GLint filter = shadowMode == kShadowMode16Bit ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Both ramps fall: the fragment's own depth enters the sums as 1 - depth
  // (see shadow_combiners.h). Row j and column k of the 2D ramp hold the
  // low and high byte of a 16-bit depth.
  unsigned char* ramp = static_cast<unsigned char*>(TRACKED_MALLOC(256 * 256 * 2));
  if (ramp == nullptr) FATAL("Null pointer !");
  for (int j = 0; j < 256; ++j)
    for (int k = 0; k < 256; ++k) {
      ramp[(j * 256 + k) * 2] = static_cast<unsigned char>(255 - j);
      ramp[(j * 256 + k) * 2 + 1] = static_cast<unsigned char>(255 - k);
    }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, rampTexture2D);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, 256, 256, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, ramp);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (int j = 0; j < 256; ++j) ramp[j] = static_cast<unsigned char>(255 - j);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_1D, rampTexture1D);
  glEnable(GL_TEXTURE_1D);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_INTENSITY8, 256, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, ramp);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glDisable(GL_TEXTURE_1D);
  TRACKED_FREE(ramp);
  writeLog("\n PROGRAM: -- 3ds_loader_debug_[%i]", 692);
}

// Casters: what the emitter sees of the opaque and cut-out surfaces. Depth
// only; cut-outs need their own texture for the alpha test.
void PLAYER_3DS::drawCasters() {
  const float t = currentFrame;
  Material* current = nullptr;
  int lastCutout = 0;
  auto applyCaster = [&](Material* m) {
    if (m->stencil == 1) {
      m->apply(t);
      glext::glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
    } else {
      materials[0]->apply(0.0f);
    }
    lastCutout = m->stencil;
  };
  for (int i = 0; i < objectCount; ++i) {
    const DrawEntry& e = drawList[i];
    Material* m = e.object->material;
    if (!e.visible || !castsOrReceives(m)) continue;
    if (current == nullptr) {
      applyCaster(m);
      current = m;
    } else if (current->equals(m, t, t) == 0) {
      current = m;
      if (m->stencil == 1 || lastCutout == 1) applyCaster(m);
    }
    if (current->WireFrame == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    e.object->draw(0, t);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
}

void PLAYER_3DS::buildShadowMap(const EmitterView& view) {
  emitterView.position = view.position;
  emitterView.target = view.target;
  emitterView.up = view.up;
  emitterView.nearPlane = view.nearPlane;
  emitterView.farPlane = view.farPlane;
  emitterView.fov = view.fov;
  clampEmitterPlanes(&emitterView.nearPlane, &emitterView.farPlane, &emitterView.fov);
  emitterView.aspect = 1.0f;

  const int s = g_settings.shadowMapSize;
  g_driver->setDefaultState();
  glViewport(0, 0, s, s);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  emitterView.applyCamera();
  emitterModelview = emitterView.modelview;
  emitterProjection = emitterView.projection;
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  // The whole buffer: a clear kept to the map's square by a scissor costs
  // llvmpipe more (it draws it) than clearing everything.
  g_driver->clearDepth();

  cullAgainst(emitterView, false);
  sortDrawList();

  if (view.polygonOffsetFactor != 0.0f || view.polygonOffsetUnits != 0) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glPolygonOffset(view.polygonOffsetFactor,
                    static_cast<float>(scaledPolygonOffsetUnits(view.polygonOffsetUnits, depthBits, shadowMode)));
    glEnable(GL_POLYGON_OFFSET_FILL);
  } else {
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_BLEND);  // nothing reaches the colour buffer; the default state puts it back
  drawCasters();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GL_ERROR_CHECK();
  glPolygonOffset(0.0f, 0.0f);
  glDisable(GL_POLYGON_OFFSET_FILL);
  g_driver->setDefaultState();

  // The inner square only: the frame keeps its "far away" bytes, so that
  // nothing outside the emitter's view is ever in shadow.
  const int inner = s - 2 * kFrame;
  g_driver->readFromDrawnBuffer();
  glReadPixels(kFrame, kFrame, inner, inner, GL_DEPTH_COMPONENT, depthReadType, depthPixels);
  GL_ERROR_CHECK();
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_1D);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, kFrame, kFrame, inner, inner, shadowUploadFormat, GL_UNSIGNED_BYTE,
                  depthPixels);
  glViewport(0, 0, g_driver->width, g_driver->height);
  GL_ERROR_CHECK();
}

void PLAYER_3DS::setupShadowTexgen(ShadowRole role) {
  Matrix4 c;
  if (role == kShadowMapRole) {
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    c = fromRows(kBiasRows);
  } else if (shadowMode == kShadowMode8Bit) {
    glBindTexture(GL_TEXTURE_1D, rampTexture1D);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    c = fromRows(kDepthRampRows);
  } else {
    glBindTexture(GL_TEXTURE_2D, rampTexture2D);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    c = fromRows(kDepthRampRows);
  }
  Matrix4 emitter, t;
  mul4(emitterProjection, emitterModelview, &emitter);
  mul4(c, emitter, &t);
  const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
  const GLenum enables[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  for (int row = 0; row < 4; ++row) {
    const GLfloat plane[4] = {t.m[row], t.m[4 + row], t.m[8 + row], t.m[12 + row]};
    glTexGeni(coords[row], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(coords[row], GL_EYE_PLANE, plane);
    glEnable(enables[row]);
  }
}

bool PLAYER_3DS::receivesShadow(const DrawEntry& e) const {
  const GlObject* o = e.object;
  return e.visible && castsOrReceives(o->material) && !(o->flags & OBJ_NOSHADOW) &&
         boxVisible(emitterView, o->boxMin, o->boxMax, o->worldMatrix);
}

// Where each receiver can be darkened this frame, from the map read back
// from the emitter (see shadow_reach.h). Effects drawn by a callback are
// drawn whole: nothing says their fragments stay in their box.
void PLAYER_3DS::boundReceivers(float alphaBias) {
  constexpr int kBoxesPerReceiver = 32;
  const int side = g_settings.shadowMapSize - 2 * kFrame;
  const ShadowMapDepths map{depthPixels, shadowMode == kShadowMode16Bit ? 2 : 1, side, kFrame, alphaBias};
  Matrix4 toEmitter, world;
  mul4(emitterProjection, emitterModelview, &toEmitter);
  int used = 0;
  for (int i = 0; i < objectCount; ++i) {
    DrawEntry& e = drawList[i];
    const GlObject* o = e.object;
    e.shadowReach = ShadowReach::kAnywhere;
    if (!boundShadowReceivers || shadowBoxes == nullptr || depthPixels == nullptr || o->isCustom ||
        used + kBoxesPerReceiver > kShadowBoxBudget || !receivesShadow(e))
      continue;
    ShadowReceiver r{o->boxMin, o->boxMax, o->isFlat ? &o->flatPlane : nullptr, {}, {}, g_driver->width,
                     g_driver->height};
    toMatrix4(o->worldMatrix, &world);
    mul4(toEmitter, world, &r.toEmitter);
    mul4(activeCamera->combined, world, &r.toCamera);
    e.shadowBoxFirst = used;
    e.shadowReach = shadowReach(map, r, shadowBoxes + used, kBoxesPerReceiver, &e.shadowBoxCount);
    if (e.shadowReach == ShadowReach::kInBoxes) used += e.shadowBoxCount;
  }
}

// Receivers: visible opaque surfaces inside the emitter's view that do not
// refuse shadows; drawn with whatever state the pass has set, once in each
// box where they can be darkened.
void PLAYER_3DS::drawReceivers() {
  for (int i = 0; i < objectCount; ++i) {
    const DrawEntry& e = drawList[i];
    if (!receivesShadow(e) || e.shadowReach == ShadowReach::kNowhere) continue;
    if (e.shadowReach == ShadowReach::kAnywhere) {
      e.object->draw(0, currentFrame);
      continue;
    }
    const ViewportBox* clip = g_driver->frameClip();
    glEnable(GL_SCISSOR_TEST);
    for (int k = 0; k < e.shadowBoxCount; ++k) {
      ViewportBox b = shadowBoxes[e.shadowBoxFirst + k];
      if (clip != nullptr && !clipBox(&b, *clip)) continue;
      glScissor(b.x, b.y, b.width, b.height);
      e.object->draw(0, currentFrame);
    }
    if (clip != nullptr)
      glScissor(clip->x, clip->y, clip->width, clip->height);
    else
      glDisable(GL_SCISSOR_TEST);
  }
}

void PLAYER_3DS::shadowPass8Bit(float alphaBias) {
  for (ShadowRole role : {kShadowMapRole, kShadowRampRole}) {
    glext::glActiveTextureARB(role == kShadowMapRole ? GL_TEXTURE0_ARB : GL_TEXTURE1_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    resetShadowUnit();
    setupShadowTexgen(role);
  }
  if (g_driver->hasRegisterCombiners != 0) {
    programCombinersAlphaSum();
  } else {
    // Colour: the primary colour; alpha: stored depth + (1 - fragment depth)
    // - 1/2, which falls below 1/2 exactly where something nearer to the
    // emitter hides the fragment.
    glext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PRIMARY_COLOR_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
    glext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_PREVIOUS_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_EXT, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_EXT, GL_ADD_SIGNED_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_EXT, GL_PREVIOUS_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_EXT, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_EXT, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_EXT, GL_SRC_ALPHA);
  }
  darkeningBlend(alphaBias, g_driver->hasRegisterCombiners != 0 ? kTiesShadowed : 0.0f);
  drawReceivers();
}

// Two passes through the stencil buffer: the high bytes decide first, the
// low bytes where the high bytes were equal. Needs combiners.
void PLAYER_3DS::shadowPass16Bit(float alphaBias) {
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  resetShadowUnit();
  setupShadowTexgen(kShadowMapRole);
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  resetShadowUnit();
  setupShadowTexgen(kShadowRampRole);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glEnable(GL_STENCIL_TEST);
  programCombinersAlphaSum();
  darkeningBlend(alphaBias, kTiesLit);
  drawReceivers();
  // The second pass looks at every pixel the first left alone whose high
  // byte is not below the stored one. Only equal high bytes belong there;
  // with a bias of a high-byte step or more, fragments up to the bias
  // behind the stored depth come too, and their low bytes would speckle
  // lit surfaces. A bias that coarse has nothing to learn from low bytes:
  // the first pass has decided.
  if (alphaBias >= 1.0f / 255.0f) {
    glDisable(GL_STENCIL_TEST);
    return;
  }
  programCombinersLowBytes();
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(GL_EQUAL, 0, 1);
  drawReceivers();
  glDisable(GL_STENCIL_TEST);
}

void PLAYER_3DS::renderShadowed(float alphaBias) {
  glViewport(0, 0, g_driver->width, g_driver->height);
  if (!(alphaBias >= 0.0f)) alphaBias = 0.0f;  // negative or not a number
  if (alphaBias > 1.0f) alphaBias = 1.0f;
  GL_ERROR_CHECK();
  if (activeCamera == nullptr) FATAL("Null pointer !");
  prepareView(fogEnabled == 1);
  cullAgainst(*activeCamera, true);
  sortDrawList();
  drawSorted(castsOrReceives);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  boundReceivers(alphaBias);

  g_driver->setDefaultState();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_EQUAL);
  glDepthMask(GL_FALSE);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  if (g_settings.backfaceCull == 1)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  if (shadowMode == kShadowMode16Bit)
    shadowPass16Bit(alphaBias);
  else
    shadowPass8Bit(alphaBias);
  if (g_driver->hasRegisterCombiners == 1) disableShadowCombiners();
  glext::glActiveTextureARB(GL_TEXTURE1_ARB);
  resetShadowUnit();
  glext::glActiveTextureARB(GL_TEXTURE0_ARB);
  resetShadowUnit();
  GL_ERROR_CHECK();

  glEnable(GL_LIGHTING);
  glMatrixMode(GL_MODELVIEW);
  if (fogEnabled == 1) glEnable(GL_FOG);
  drawSorted(blended);
  glDisable(GL_FOG);
  GL_ERROR_CHECK();
}
