// SPDX-License-Identifier: GPL-2.0-or-later
// Particle systems of a layer: creation with the scene object, the emitter
// that follows a light, the frame's update or reset, the draw and release.
#include <cmath>
#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/particles.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

namespace {

// Particle positions are world positions: the object stands at the origin
// and its huge box keeps the scene's culling from ever removing it.
constexpr float kHugeBox = 100000000.0f;

// The emitter is sampled at most once per frame unit of layer time, so that
// its motion between samples gives a steady direction; a wrapped layer time
// restarts the sampling at once.
void sampleEmitter(ParticleEffect* e, const Light& light, float t) {
  if (t - e->lastSampleTime < 0.0f) e->lastSampleTime = 0.0f;
  if (!(t - e->lastSampleTime > 1.0f)) return;
  e->previousPosition = e->currentPosition;
  e->currentPosition = light.position;
  e->lastSampleTime = t;
  ParticleParams& params = e->system->params;
  params.origin[0] = light.position.x;
  params.origin[1] = light.position.y;
  params.origin[2] = light.position.z;
  if (e->itemVelocity == 1) {
    const Vector3 moved{e->currentPosition.x - e->previousPosition.x, e->currentPosition.y - e->previousPosition.y,
                        e->currentPosition.z - e->previousPosition.z};
    const Vector3 direction = unitOrZero(moved);
    params.velocity[0] = direction.x;
    params.velocity[1] = direction.y;
    params.velocity[2] = direction.z;
  }
}

}  // namespace

void addParticleSystem(const char* texinfo, const ParticleParams* params, int count, const char* emitterName,
                       int itemVelocity, FrameRange* ranges) {
  auto* e = static_cast<ParticleEffect*>(TRACKED_MALLOC(static_cast<int>(sizeof(ParticleEffect))));
  if (e == nullptr) FATAL("Null pointer !");
  e->ranges = ranges;
  e->system = createParticleSystem(params, texinfo, count);
  if (e->system == nullptr) FATAL("Null pointer !");
  e->hasEmitter = emitterName != nullptr;
  std::snprintf(e->emitterName, sizeof e->emitterName, "%s", emitterName != nullptr ? emitterName : "");
  e->itemVelocity = itemVelocity;
  e->next = g_layer.particles;
  g_layer.particles = e;
  Matrix34 world;
  identity34(&world);
  const float boxMin[3] = {-kHugeBox, -kHugeBox, -kHugeBox};
  const float boxMax[3] = {kHugeBox, kHugeBox, kHugeBox};
  e->sceneObject = addEffectObject(e->system->material, "$__Parts%i", &g_layer.particleCount, world, boxMin, boxMax);
}

void updateParticleEffects(Layer* layer, float deltaFrames, float t) {
  for (ParticleEffect* e = layer->particles; e != nullptr; e = e->next) {
    e->active = rangesActive(e->ranges, t);
    if (e->active == 0) {
      // An inactive system starts afresh when it shows again.
      e->system->reset();
      continue;
    }
    if (e->hasEmitter == 1)
      if (const Light* light = layer->scene->findLight(e->emitterName)) sampleEmitter(e, *light, t);
    e->system->update(deltaFrames);
    e->system->time = t;
  }
}

int drawParticleObject(Layer* layer, GlObject* object) {
  for (ParticleEffect* e = layer->particles; e != nullptr; e = e->next) {
    if (e->sceneObject != object) continue;
    // The scene has applied the material and the (identity) world matrix.
    if (e->active == 1) e->system->draw(1, 0);
    return 1;
  }
  return 0;
}

void releaseParticleEffects(Layer* layer) {
  for (ParticleEffect* e = layer->particles; e != nullptr;) {
    ParticleEffect* next = e->next;
    releaseParticleSystem(e->system);  // with its material
    freeRanges(e->ranges);
    TRACKED_FREE(e);
    e = next;
  }
  layer->particles = nullptr;
}
