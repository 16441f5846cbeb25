// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>
#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/material.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

// Carries an effect from its script values into the scene: the values become a placement, the
// placement a world matrix, and the matrix is registered with a material and one draw callback
// shared by the effect kinds. From then on placeEffect rewrites the object's matrix while its
// emitter is found. Registration ends in a fatal error when the current layer has no scene.
void fillPlacement(Placement* p, const float* origin, float angle, const float* axis, const float* scale,
                   const char* emitterName) {
  p->origin = Vector3{origin[0], origin[1], origin[2]};
  p->angle = angle;
  p->axis = Vector3{axis[0], axis[1], axis[2]};
  p->scale = Vector3{scale[0], scale[1], scale[2]};
  p->hasEmitter = emitterName != nullptr;
  std::snprintf(p->emitterName, sizeof p->emitterName, "%s", emitterName != nullptr ? emitterName : "");
}

Vector3 unitOrZero(const Vector3& v) {
  // Doubles keep the squares in range: a component of 1e30 squares to 1e60, which a float cannot
  // hold. For (3, 0, 4) the length is 5 and the result (0.6, 0, 0.8).
  const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (length == 0.0) return Vector3{0.0f, 0.0f, 0.0f};
  return Vector3{float(v.x / length), float(v.y / length), float(v.z / length)};
}

Matrix34 placementMatrix(const Placement& p) {
  Matrix34 m;
  composeTRS34(p.origin.x, p.origin.y, p.origin.z, p.angle, p.axis.x, p.axis.y, p.axis.z, p.scale.x, p.scale.y,
               p.scale.z, &m);
  return m;
}

void placeEffect(Placement* p, GlObject* sceneObject) {
  if (p->hasEmitter != 1 || g_layer.scene == nullptr || sceneObject == nullptr) return;
  if (const Light* light = g_layer.scene->findLight(p->emitterName)) {
    // The stored origin is overwritten, so the last light position remains in use if the light is
    // not found later.
    p->origin = light->position;
    sceneObject->worldMatrix = placementMatrix(*p);
  } else if (const GlObject* object = g_layer.scene->findObject(p->emitterName)) {
    sceneObject->worldMatrix = object->worldMatrix;
  }
}

Material* loadEffectMaterial(const char* texinfoPath) {
  Material* m = TRACKED_NEW(Material);
  if (m == nullptr) FATAL("Null pointer !");
  m->syncTexinfo(texinfoPath, 2);
  m->load();
  return m;
}

void releaseEffectMaterial(Material* material) {
  if (material == nullptr) return;
  material->unload();
  trackedDelete(material);
}

GlObject* addEffectObject(Material* material, const char* format, int* counter, const Matrix34& world,
                          const float* boxMin, const float* boxMax) {
  if (g_layer.scene == nullptr) FATAL("Null pointer !");
  char name[128];
  // The format must take exactly one int. With the counter at 2, "$__Anichar%i" gives
  // "$__Anichar2" and the next object gets 3.
  std::snprintf(name, sizeof name, format, *counter);
  ++*counter;
  return g_layer.scene->addObject(material, name, world, boxMin, boxMax, drawEffectObject);
}

void drawEffectObject(GlObject* object) {
  // The first kind that owns the object decides, even when it is inactive.
  if (drawParticleObject(&g_layer, object)) return;
  if (drawMetaballObject(&g_layer, object)) return;
  if (drawKnotObject(&g_layer, object)) return;
  if (drawAnimCharObject(&g_layer, object)) return;
  // Last in the chain, so its result is not needed; an object that no kind owns draws nothing.
  drawTackleObject(&g_layer, object);
}
