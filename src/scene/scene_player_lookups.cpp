// SPDX-License-Identifier: GPL-2.0-or-later
// PLAYER_3DS lookups, added objects, fog and animation.
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/material.h"
#include "scene/scene_player.h"

namespace {

// Finds scene parts by name, adds objects drawn by a callback, stores the fog settings and moves
// the scene to a frame. The finders share one linear search that skips null slots and returns the
// first exact match, or null for a null or unknown name. Fog values are only kept here; they reach
// OpenGL when a view is prepared.
template <class T>
T* firstNamed(T* const* items, int count, const char* name, const char* (*nameOf)(const T*)) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < count; ++i)
    if (items[i] != nullptr && std::strcmp(nameOf(items[i]), name) == 0) return items[i];
  return nullptr;
}

}  // namespace

Camera* PLAYER_3DS::findCamera(const char* name) const {
  return firstNamed<Camera>(cameras, cameraCount, name, [](const Camera* c) -> const char* { return c->name; });
}

// An unknown name leaves no active camera, and the next setupView, renderObjects or renderShadowed
// is then fatal.
void PLAYER_3DS::selectCamera(const char* name) { activeCamera = findCamera(name); }

GlObject* PLAYER_3DS::findObject(const char* name) const {
  return firstNamed<GlObject>(objects, objectCount, name, [](const GlObject* o) -> const char* { return o->name; });
}

Light* PLAYER_3DS::findLight(const char* name) const {
  return firstNamed<Light>(lights, lightCount, name, [](const Light* l) -> const char* { return l->name; });
}

Material* PLAYER_3DS::findMaterial(const char* name) const {
  return firstNamed<Material>(materials, materialCount, name,
                              [](const Material* m) -> const char* { return m->MatName; });
}

// Replaces both arrays, so pointers into objects or drawList taken earlier dangle afterwards. The
// new object belongs to the player, whose destructor destroys it.
GlObject* PLAYER_3DS::addObject(Material* material, const char* name, const Matrix34& matrix, const float* boxMin,
                                const float* boxMax, GlObject::DrawCallback callback) {
  if (findObject(name) != nullptr) FATAL("PLAYER_3DS::Object with this name already exist on scene !");
  GlObject* object = GlObject::createCustom(material, name, matrix, boxMin, boxMax, callback);
  const int count = objectCount + 1;
  GlObject** grownObjects = static_cast<GlObject**>(TRACKED_MALLOC(count * static_cast<int>(sizeof(GlObject*))));
  DrawEntry* grownList = static_cast<DrawEntry*>(TRACKED_MALLOC(count * static_cast<int>(sizeof(DrawEntry))));
  if (grownObjects == nullptr || grownList == nullptr) FATAL("Null pointer !");
  if (objectCount > 0) {
    std::memcpy(grownObjects, objects, sizeof(GlObject*) * static_cast<size_t>(objectCount));
    std::memcpy(grownList, drawList, sizeof(DrawEntry) * static_cast<size_t>(objectCount));
  }
  grownObjects[objectCount] = object;
  // Sorting may have reordered the draw list, so an index means different things in the two
  // arrays; the new entry goes last until the next sort.
  grownList[objectCount].object = object;
  if (objects != nullptr) TRACKED_FREE(objects);
  if (drawList != nullptr) TRACKED_FREE(drawList);
  objects = grownObjects;
  drawList = grownList;
  objectCount = count;
  return object;
}

void PLAYER_3DS::setFog(float start, float end, float red, float green, float blue) {
  fogStart = start;
  fogEnd = end;
  fogColor[0] = red;
  fogColor[1] = green;
  fogColor[2] = blue;
  fogEnabled = 1;
}

NodeSet PLAYER_3DS::nodeSet() const { return NodeSet{objectNodes, objectNodeCount, dummyNodes, dummyNodeCount}; }

// All nodes are evaluated at the frame before any is composed or applied, so what those steps read
// from the node set belongs to the same frame, whatever the file order. Dummies are evaluated too,
// but take part afterwards only through that set.
void PLAYER_3DS::animate(float frame) {
  currentFrame = frame;
  for (int i = 0; i < objectNodeCount; ++i) evaluateKObj(objectNodes[i], frame);
  for (int i = 0; i < dummyNodeCount; ++i) evaluateKDummy(dummyNodes[i], frame);
  for (int i = 0; i < lightNodeCount; ++i) evaluateKLight(lightNodes[i], frame);
  for (int i = 0; i < cameraNodeCount; ++i) evaluateKCam(cameraNodes[i], frame);
  const NodeSet nodes = nodeSet();
  for (int i = 0; i < objectNodeCount; ++i) composeKObj(objectNodes[i], nodes);
  for (int i = 0; i < lightNodeCount; ++i) applyKLight(lightNodes[i], nodes);
  for (int i = 0; i < cameraNodeCount; ++i) applyKCam(cameraNodes[i], nodes);
}
