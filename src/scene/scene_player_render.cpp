// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing a scene without shadows: view set-up, culling, sorting, drawing
// with the fewest material changes.
#include "glcompat/gl_entry.h"

#include <algorithm>
#include <cmath>

#include "core/fatal_error.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "scene/scene_player.h"

namespace {

constexpr float kFarDistanceSq = 1e8f;

void boxCorners(const Vector3& lo, const Vector3& hi, Vector3 corners[8]) {
  corners[0] = {lo.x, lo.y, lo.z};
  corners[1] = {hi.x, lo.y, lo.z};
  corners[2] = {hi.x, hi.y, lo.z};
  corners[3] = {lo.x, hi.y, lo.z};
  corners[4] = {lo.x, lo.y, hi.z};
  corners[5] = {hi.x, lo.y, hi.z};
  corners[6] = {hi.x, hi.y, hi.z};
  corners[7] = {lo.x, hi.y, hi.z};
}

}  // namespace

int boxVisible(const Camera& camera, const Vector3& boxMin, const Vector3& boxMax, const Matrix34& world) {
  Matrix4 w, m;
  toMatrix4(world, &w);
  mul4(camera.combined, w, &m);
  Vector3 corners[8];
  boxCorners(boxMin, boxMax, corners);
  int all = 255;
  for (const Vector3& p : corners) {
    const float* e = m.m;
    const float x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
    const float y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
    const float z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
    const float cw = e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15];
    int code = 0;
    if (x > cw) code |= 1;
    if (x < -cw) code |= 2;
    if (y > cw) code |= 4;
    if (y < -cw) code |= 8;
    if (z > cw) code |= 16;
    if (z < -cw) code |= 32;
    all &= code;
  }
  return all == 0 ? 1 : 0;
}

float boxDistanceSq(const Camera& camera, const Vector3& boxMin, const Vector3& boxMax, const Matrix34& world) {
  Matrix4 w, inverse;
  toMatrix4(world, &w);
  inverse4(w, &inverse);
  Vector3 eye;
  transformPoint4(inverse, camera.position, &eye);
  Vector3 corners[8];
  boxCorners(boxMin, boxMax, corners);
  float best = kFarDistanceSq;
  for (const Vector3& c : corners) {
    const float dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
    best = std::min(best, dx * dx + dy * dy + dz * dz);
  }
  return best;
}

int PLAYER_3DS::compareDrawEntries(const DrawEntry& a, const DrawEntry& b) const {
  Material* ma = a.object->material;
  Material* mb = b.object->material;
  if (ma->opaque == 1 || mb->opaque == 1) {
    const unsigned ka = ma->sortKey(currentFrame);
    const unsigned kb = mb->sortKey(currentFrame);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
  }
  return a.distance > b.distance ? -1 : (a.distance < b.distance ? 1 : 0);
}

void PLAYER_3DS::setupView() {
  if (activeCamera == nullptr) FATAL("Null pointer !");
  prepareView(false);
}

// Viewport, default state, fog parameters, lights and camera, and a cleared
// depth buffer. Fog itself is switched on only when asked: the shadowed
// path keeps it on through its opaque pass.
void PLAYER_3DS::prepareView(bool switchFogOn, bool clearDepth) {
  glViewport(0, 0, g_driver->width, g_driver->height);
  g_driver->setDefaultState();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (fogEnabled) {
    const GLfloat color[] = {fogColor[0], fogColor[1], fogColor[2], 1.0f};
    glFogfv(GL_FOG_COLOR, color);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    if (switchFogOn) glEnable(GL_FOG);
  }
  for (int i = 0; i < g_driver->maxLights; ++i) glDisable(GL_LIGHT0 + i);
  if (lightCount == 0) {
    // No lights in the scene: one at the eye, shining along the view.
    glEnable(GL_LIGHTING);
    const Light fallback;
    fallback.applyLight(GL_LIGHT0);
  }
  activeCamera->applyCamera(g_driver->sideWidening());
  if (lightCount > 0) {
    glEnable(GL_LIGHTING);
    int k = 0;
    for (int i = 0; i < lightCount; ++i) {
      if (lights[i]->disabled) continue;
      lights[i]->applyLight(GL_LIGHT0 + k);
      ++k;
    }
  }
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  if (clearDepth) g_driver->clearDepth();
}

void PLAYER_3DS::sortDrawList() {
  std::sort(drawList, drawList + objectCount,
            [this](const DrawEntry& a, const DrawEntry& b) { return compareDrawEntries(a, b) < 0; });
}

// Marks what the camera sees; blended objects also get their squared
// distance to the eye for the far-to-near order.
void PLAYER_3DS::cullAgainst(const Camera& camera, bool withDistances) {
  for (int i = 0; i < objectCount; ++i) {
    DrawEntry& e = drawList[i];
    const GlObject* o = e.object;
    if (boxVisible(camera, o->boxMin, o->boxMax, o->worldMatrix)) {
      e.visible = 1;
      e.distance = (!withDistances || o->material->opaque == 1)
                       ? 0.0f
                       : boxDistanceSq(camera, o->boxMin, o->boxMax, o->worldMatrix);
    } else {
      e.visible = 0;
      e.distance = -1.0f;
    }
  }
}

namespace {

// How large an entry looks from the eye: its box's squared diagonal over
// its squared distance; a box around the eye looks the largest of all.
float apparentSize(const Camera& camera, const GlObject* o) {
  const float dx = o->boxMax.x - o->boxMin.x, dy = o->boxMax.y - o->boxMin.y, dz = o->boxMax.z - o->boxMin.z;
  const float distance = boxDistanceSq(camera, o->boxMin, o->boxMax, o->worldMatrix);
  return distance > 0.0f ? (dx * dx + dy * dy + dz * dz) / distance : HUGE_VALF;
}

}  // namespace

bool PLAYER_3DS::drawsWithoutBlending(const DrawEntry& e) const {
  return !e.object->isCustom && !(e.object->flags & OBJ_NOLIGHT) && e.object->material->drawsFullAlpha();
}

// A mesh that cannot be drawn backwards (its callback draws it) but whose
// pixels are as opaque as a mesh's.
bool PLAYER_3DS::drawsAsOpaqueMesh(const DrawEntry& e) const {
  return e.object->isCustom && (e.object->flags & OBJ_DRAWS_AS_MESH) && !(e.object->flags & OBJ_NOLIGHT) &&
         e.object->material->drawsFullAlpha();
}

// Draws entries [from, to) whose material `select` accepts, first to last
// or (`backwards`) last to first, applying a material only when the next
// one draws differently. Blending is left off for lit meshes whose every
// fragment is opaque (see Material::drawsFullAlpha) and put back for the
// rest as it was.
void PLAYER_3DS::drawEntries(int from, int to, bool backwards, bool (*select)(const Material* m)) {
  const float t = currentFrame;
  Material* current = nullptr;
  bool blendingLeftOff = false;
  for (int n = 0; n < to - from; ++n) {
    const DrawEntry& e = drawList[backwards ? to - 1 - n : from + n];
    if (!e.visible || !select(e.object->material)) continue;
    Material* m = e.object->material;
    if (current == nullptr || current->equals(m, t, t) == 0) {
      current = m;
      current->apply(t);
      if (backwards) glDepthFunc(GL_LEQUAL);
    }
    const bool fullAlpha = drawsWithoutBlending(e) || (unblendedMeshEffects && drawsAsOpaqueMesh(e));
    if (fullAlpha && !blendingLeftOff && glIsEnabled(GL_BLEND)) {
      glDisable(GL_BLEND);
      blendingLeftOff = true;
    } else if (!fullAlpha && blendingLeftOff) {
      glEnable(GL_BLEND);
      blendingLeftOff = false;
    }
    if (e.object->flags & OBJ_NOLIGHT) {
      glDisable(GL_LIGHTING);
      e.object->draw(0, t, backwards);
      glEnable(GL_LIGHTING);
    } else {
      e.object->draw(0, t, backwards);
    }
  }
  if (blendingLeftOff) glEnable(GL_BLEND);
  if (backwards) glDepthFunc(GL_LESS);
}

// Draws the visible entries whose material `select` accepts in draw-list
// order, as far as the picture goes. Opaque meshes that draw without
// blending leave at each pixel the nearest fragment, the first drawn among
// equals; drawn last to first, every face in reverse too, with "less or
// equal", they leave the very same one. So the run of such meshes at the
// front of the list may go either way, and goes the way that draws its
// largest-looking mesh (most often the ground or a wall the others stand
// before) late: its fragments behind the others are then rejected before
// they are shaded. What follows the run sees the same colours and depths
// either way.
void PLAYER_3DS::drawSorted(bool (*select)(const Material* m), const Backdrop* backdrop) {
  int run = 0;
  int drawn = 0;
  int largest = -1;
  float largestSize = -1.0f;
  for (; run < objectCount; ++run) {
    const DrawEntry& e = drawList[run];
    if (!e.visible || !select(e.object->material)) continue;
    if (!drawsWithoutBlending(e)) break;
    const bool choosing = opaqueOrder == OpaqueOrder::kChosen && activeCamera != nullptr;
    const float size = choosing ? apparentSize(*activeCamera, e.object) : 0.0f;
    if (size > largestSize) {
      largestSize = size;
      largest = drawn;
    }
    ++drawn;
  }
  const bool backwards = opaqueOrder == OpaqueOrder::kBackwards ||
                         (opaqueOrder == OpaqueOrder::kChosen && drawn >= 2 && largest < drawn / 2);
  if (backwards) ++opaqueRunsDrawnBackwards;
  if (backdrop == nullptr) {
    drawEntries(0, run, backwards, select);
    drawEntries(run, objectCount, false, select);
    return;
  }
  // The backdrop goes after the entries at the front whose pixels do not
  // depend on what lies under them, which mark every pixel they leave a
  // fragment in (the stencil was cleared with the depth).
  int front = run;
  for (; front < objectCount; ++front) {
    const DrawEntry& e = drawList[front];
    if (!e.visible || !select(e.object->material)) continue;
    if (!drawsWithoutBlending(e) && !drawsAsOpaqueMesh(e)) break;
  }
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  drawEntries(0, run, backwards, select);
  drawEntries(run, front, false, select);
  {
    g_driver->setDefaultState();
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    backdrop->draw(backdrop->context);
    glDisable(GL_STENCIL_TEST);
    prepareView(fogEnabled == 1, false);  // the view again, keeping the depths drawn
  }
  drawEntries(front, objectCount, false, select);
}

void PLAYER_3DS::renderObjects(const Backdrop* backdrop) {
  if (activeCamera == nullptr) FATAL("Null pointer !");
  cullAgainst(*activeCamera, true);
  sortDrawList();
  if (fogEnabled == 1) glEnable(GL_FOG);
  drawSorted([](const Material*) { return true; }, backdrop);
  glDisable(GL_FOG);
}
