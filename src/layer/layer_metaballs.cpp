// SPDX-License-Identifier: GPL-2.0-or-later
// Metaball effects of a layer: creation from a metaballs block, the balls'
// motion and the field every active frame, drawing and release.
#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/metaballs.h"
#include "gfx/material.h"
#include "layer/layer_local.h"
#include "scene/mesh_object.h"

namespace {

// The grid spans -16..16 on every axis, so the scene may cull the blobs by
// that box.
constexpr float kGridBoxMin[3] = {-16.0f, -16.0f, -16.0f};
constexpr float kGridBoxMax[3] = {16.0f, 16.0f, 16.0f};

}  // namespace

void addMetaballs(const char* texinfo, int ballCount, const float* origin, const float* scale, const float* axis,
                  float angle, const char* emitterName, FrameRange* ranges) {
  auto* e = static_cast<MetaballEffect*>(TRACKED_MALLOC(int(sizeof(MetaballEffect))));
  if (e == nullptr) FATAL("Null pointer !");
  e->ranges = ranges;
  e->field = createMetaballField(ballCount);
  fillPlacement(&e->placement, origin, angle, axis, scale, emitterName);
  e->material = loadEffectMaterial(texinfo);
  e->next = g_layer.metaballs;
  g_layer.metaballs = e;
  e->sceneObject = addEffectObject(e->material, "$__Metas%i", &g_layer.metaballCount, placementMatrix(e->placement),
                                   kGridBoxMin, kGridBoxMax);
}

// Each active effect smooths the music levels once more (so two effects
// swell faster than one) before its balls move.
void updateMetaballEffects(Layer* layer, float t) {
  for (MetaballEffect* e = layer->metaballs; e != nullptr; e = e->next) {
    e->active = rangesActive(e->ranges, t);
    if (e->active == 0) continue;
    e->field->moveBalls(t);
    e->field->evaluate();
    placeEffect(&e->placement, e->sceneObject);
  }
}

int drawMetaballObject(Layer* layer, GlObject* object) {
  for (MetaballEffect* e = layer->metaballs; e != nullptr; e = e->next) {
    if (e->sceneObject != object) continue;
    if (e->active == 1) e->field->draw(e->material->EnvMapped);
    return 1;
  }
  return 0;
}

void releaseMetaballEffects(Layer* layer) {
  for (MetaballEffect* e = layer->metaballs; e != nullptr;) {
    MetaballEffect* next = e->next;
    releaseEffectMaterial(e->material);
    destroyMetaballField(e->field);
    freeRanges(e->ranges);
    TRACKED_FREE(e);
    e = next;
  }
  layer->metaballs = nullptr;
}
