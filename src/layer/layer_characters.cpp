// SPDX-License-Identifier: GPL-2.0-or-later
// Animated characters of a layer: the model and its scene object, the
// frame's placement and mesh frame, the draw and release.
#include <cmath>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/character_model.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

// Runs a linked list of animated model instances whose head sits in the layer. Creation loads an
// instance, pushes it at the head and registers a scene object for it; that object's pointer is
// then the key by which the draw finds its instance. In each frame the update must come before the
// draw, because it sets the active flag and mesh frame that the draw uses. An instance owns its
// ranges, model and material until release.
void addAnimChar(const char* texinfo, const char* modelName, const float* origin, float angle, const float* axis,
                 const float* scale, const char* emitterName, float begFrame, float frameLoop, float frameScale,
                 FrameRange* ranges) {
  auto* e = static_cast<AnimCharEffect*>(TRACKED_MALLOC(static_cast<int>(sizeof(AnimCharEffect))));
  if (e == nullptr) FATAL("Null pointer !");
  e->ranges = ranges;
  // The model comes first: its box over every frame becomes the object's.
  e->model = loadAnimCharModel(modelName);
  if (e->model == nullptr) FATAL("Null pointer !");
  fillPlacement(&e->placement, origin, angle, axis, scale, emitterName);
  e->material = loadEffectMaterial(texinfo);
  e->begFrame = begFrame;
  e->frameLoop = frameLoop;
  e->frameScale = frameScale;
  e->next = g_layer.animChars;
  g_layer.animChars = e;
  float box[6];
  e->model->boundingBox(box);
  // The box holds its minimum corner in the first three floats and its maximum corner from index
  // 3.
  e->sceneObject =
      addEffectObject(e->material, "$__Anichar%i", &g_layer.animCharCount, placementMatrix(e->placement), box, box + 3);
}

void updateAnimCharEffects(Layer* layer, float t) {
  for (AnimCharEffect* e = layer->animChars; e != nullptr; e = e->next) {
    e->active = rangesActive(e->ranges, t);
    if (e->active == 0) continue;
    placeEffect(&e->placement, e->sceneObject);
    // The wrap happens in mesh frames, after scaling: t 50, scale 0.5 and loop 20 give 25 mod 20 =
    // 5, and begFrame 10 then selects frame 15.
    const float r = std::fmod(t * e->frameScale, e->frameLoop);
    e->model->setFrame(r + e->begFrame);
  }
}

int drawAnimCharObject(Layer* layer, GlObject* object) {
  for (AnimCharEffect* e = layer->animChars; e != nullptr; e = e->next) {
    if (e->sceneObject != object) continue;
    if (e->active == 1) e->model->draw();
    return 1;
  }
  return 0;
}

void releaseAnimCharEffects(Layer* layer) {
  for (AnimCharEffect* e = layer->animChars; e != nullptr;) {
    AnimCharEffect* next = e->next;
    releaseAnimCharModel(e->model);
    releaseEffectMaterial(e->material);
    freeRanges(e->ranges);
    TRACKED_FREE(e);
    e = next;
  }
  layer->animChars = nullptr;
}
