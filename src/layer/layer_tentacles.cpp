// SPDX-License-Identifier: GPL-2.0-or-later
// Tentacle sets of a layer: creation with the scene object, the frame's
// update and placement, the draw and release.
#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/tentacles.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

namespace {

// Tentacles reach out of any box worth computing: the scene never culls them.
constexpr float kHugeBox = 100000000.0f;

}  // namespace

// Keeps the layer's tentacle sets in a linked list and ties each one to a scene object. Unlike
// effects computed from the layer time, a set advances by the frame delta, so its state builds up
// over the active frames and the time only decides whether it is active. The update sets the flag
// that the draw callback reads later in the same frame. A set takes over the ranges passed in and
// frees them on release.
void addTackle(const char* texinfo, int segments, int tackleCount, const float* origin, float angle,
               const float* axis, const float* scale, const char* emitterName, float tcScale, float tcWildness,
               int tcSteps, float tcAngleWid, float tcRingSize, FrameRange* ranges) {
  auto* e = static_cast<TackleEffect*>(TRACKED_MALLOC(static_cast<int>(sizeof(TackleEffect))));
  if (e == nullptr) FATAL("Null pointer !");
  e->ranges = ranges;
  e->tackles = createTackleSet(segments, tackleCount, tcScale, tcWildness, tcSteps, tcAngleWid, tcRingSize);
  if (e->tackles == nullptr) FATAL("Null pointer !");
  fillPlacement(&e->placement, origin, angle, axis, scale, emitterName);
  e->material = loadEffectMaterial(texinfo);
  e->next = g_layer.tackles;
  g_layer.tackles = e;
  const float boxMin[3] = {-kHugeBox, -kHugeBox, -kHugeBox};
  const float boxMax[3] = {kHugeBox, kHugeBox, kHugeBox};
  e->sceneObject =
      addEffectObject(e->material, "$__TTack%i", &g_layer.tackleCount, placementMatrix(e->placement), boxMin, boxMax);
}

void updateTackleEffects(Layer* layer, float deltaFrames, float t) {
  for (TackleEffect* e = layer->tackles; e != nullptr; e = e->next) {
    e->active = rangesActive(e->ranges, t);
    if (e->active == 0) continue;  // frozen: resumes where it stopped
    e->tackles->update(deltaFrames);
    // Skipped while inactive, so a set that follows an emitter catches up with it in its first
    // active frame.
    placeEffect(&e->placement, e->sceneObject);
  }
}

int drawTackleObject(Layer* layer, GlObject* object) {
  for (TackleEffect* e = layer->tackles; e != nullptr; e = e->next) {
    if (e->sceneObject != object) continue;
    if (e->active == 1) e->tackles->draw();
    // An inactive set still claims its object, which ends the search without drawing.
    return 1;
  }
  return 0;
}

void releaseTackleEffects(Layer* layer) {
  for (TackleEffect* e = layer->tackles; e != nullptr;) {
    // Read before e is freed below, as the link lives inside it.
    TackleEffect* next = e->next;
    freeRanges(e->ranges);
    releaseEffectMaterial(e->material);
    releaseTackleSet(e->tackles);
    TRACKED_FREE(e);
    e = next;
  }
  // With the head cleared, a second release finds an empty list and does nothing.
  layer->tackles = nullptr;
}
