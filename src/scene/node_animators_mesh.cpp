// SPDX-License-Identifier: GPL-2.0-or-later
// KObj and KDummy: object and dummy nodes.
#include <cmath>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "scene/mesh_object.h"
#include "scene/node_animators.h"
#include "scene/node_tracks.h"

namespace {

// Animates meshes and dummies. Evaluation samples position, scale and rotation into a
// NodeTransform, and for a morphing mesh also picks two keys and a fraction between them.
// composeKObj then builds the world matrix through the parents and blends the mesh. It reads other
// nodes' transforms, so the nodes are to be evaluated for a frame before any is composed. Dummies
// have no compose step, as their transforms are read when a child asks for its parent.
void createTransform(const ObjectNode3ds& node, NodeTransform* t) {
  t->positionTrack = vectorTrackOf(node.position);
  t->scaleTrack = vectorTrackOf(node.scale);
  t->rotationTrack = rotationTrackOf(node.rotation);
  identity34(&t->rotation);
  t->position = Vector3{0.0f, 0.0f, 0.0f};
  t->scale = Vector3{1.0f, 1.0f, 1.0f};
}

void evaluateTransform(NodeTransform* t, float frame) {
  t->position = evalVector(frame, t->positionTrack);
  t->scale = evalVector(frame, t->scaleTrack);
  evalRotation(frame, t->rotationTrack, &t->rotation);
}

void destroyTransform(NodeTransform* t) {
  destroyTrack(t->positionTrack);
  destroyTrack(t->rotationTrack);
  destroyTrack(t->scaleTrack);
}

// The morph track's values are the key indices 0, 1, 2, ...
SplineTrack* morphTrackOf(const MorphTrack3ds& morph) {
  // Evaluating such a track gives a position among the keys: 1.25 is a quarter of the way from key
  // 1 to key 2. The caller has checked that there is at least one key.
  float* indices = static_cast<float*>(TRACKED_MALLOC(morph.keyCount * static_cast<int>(sizeof(float))));
  if (indices == nullptr) FATAL("Null pointer !");
  for (int i = 0; i < morph.keyCount; ++i) indices[i] = static_cast<float>(i);
  SplineTrack* track = createFloatTrack(morph.flags, morph.keyCount, morph.headers, indices);
  // The array is temporary, so createFloatTrack must not hold on to the pointer.
  TRACKED_FREE(indices);
  return track;
}

int clampIndex(double value, int count) {
  // Written as a negation so that NaN also gives 0. Both limits are tested before the cast,
  // because converting an out-of-range double to int is undefined. With count 3, -1 gives 0 and 5
  // gives 2.
  if (!(value >= 0.0)) return 0;
  if (value > count - 1) return count - 1;
  return static_cast<int>(value);
}

GlObject* meshNamed(const NodeSet& nodes, const char* name, const char* secondMessage) {
  GlObject* found = nullptr;
  for (int i = 0; i < nodes.objectCount; ++i) {
    if (std::strcmp(nodes.objects[i]->node->name, name) != 0) continue;
    // The search goes on after a match to catch a second node of the same name. Without a match
    // the result is null, which composeKObj treats as fatal.
    if (found != nullptr) FATAL(secondMessage);
    found = nodes.objects[i]->mesh;
  }
  return found;
}

}  // namespace

KObj* createKObj(GlObject** objects, int objectCount, const ObjectNode3ds* node) {
  GlObject* mesh = nullptr;
  for (int i = 0; i < objectCount && mesh == nullptr; ++i)
    if (std::strcmp(objects[i]->name, node->name) == 0) mesh = objects[i];
  if (mesh == nullptr) FATAL("Null pointer !");
  KObj* k = TRACKED_NEW(KObj);
  if (k == nullptr) FATAL("Null pointer !");
  k->node = node;
  k->mesh = mesh;
  createTransform(*node, &k->transform);
  if (node->morph.keyCount > 0) {
    k->hasMorph = 1;
    k->morphTrack = morphTrackOf(node->morph);
    // Saved at creation, before any frame can overwrite the imported shape that later blends start
    // from.
    mesh->saveMorphCopies();
  }
  return k;
}

KDummy* createKDummy(const ObjectNode3ds* node) {
  KDummy* k = TRACKED_NEW(KDummy);
  if (k == nullptr) FATAL("Null pointer !");
  k->node = node;
  createTransform(*node, &k->transform);
  return k;
}

void evaluateKObj(KObj* k, float frame) {
  evaluateTransform(&k->transform, frame);
  if (k->hasMorph != 1) return;
  const float m = evalFloat(frame, k->morphTrack);
  k->morphValue = m;
  // A value of 1.25 gives source key 1, target key 2 and fraction 0.25. A spline can overshoot:
  // with 4 keys, 3.2 clamps both names to key 3, so the shape holds whatever the fraction is.
  float fraction = m - std::floor(m);
  k->morphFraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
  const int count = k->node->morph.keyCount;
  k->morphSource = k->node->morph.objectNames[clampIndex(std::floor(m), count)];
  k->morphTarget = k->node->morph.objectNames[clampIndex(std::ceil(m), count)];
}

void evaluateKDummy(KDummy* k, float frame) { evaluateTransform(&k->transform, frame); }

void composeKObj(KObj* k, const NodeSet& nodes) {
  Matrix34 world;
  localMatrix(k->transform, &world);
  if (k->node->parentName[0] != '\0') {
    // Without a parent, the node's own matrix is already the world matrix.
    Matrix34 parent, local = world;
    parentMatrix(k->node->parentName, nodes, &parent);
    composeWithParent(parent, local, &world);
  }
  k->mesh->setWorldMatrix(world);
  if (k->hasMorph != 1) return;
  // The names are looked up among the animated nodes, so a morph shape needs a node of its own.
  // morphSource and morphTarget are set by evaluateKObj, which must have run.
  const GlObject* source = meshNamed(nodes, k->morphSource, "More than one morphSource !");
  const GlObject* target = meshNamed(nodes, k->morphTarget, "More than one morphTarget !");
  if (source == nullptr || target == nullptr) FATAL("No morph source/target !");
  k->mesh->morph(source, target, k->morphFraction);
}

void destroyKObj(KObj* k) {
  if (k == nullptr) return;
  destroyTransform(&k->transform);
  destroyTrack(k->morphTrack);
  trackedDelete(k);
}

void destroyKDummy(KDummy* k) {
  if (k == nullptr) return;
  destroyTransform(&k->transform);
  trackedDelete(k);
}
