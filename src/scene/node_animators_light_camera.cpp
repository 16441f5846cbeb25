// SPDX-License-Identifier: GPL-2.0-or-later
// KLight and KCam: light and camera nodes.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "scene/node_animators.h"
#include "scene/node_tracks.h"

namespace {

// Animates lights and cameras from their keyframer nodes. Creation finds the scene's light or
// camera by name and builds the spline tracks; evaluation samples them at a frame into the
// animator; applying carries the samples into world space and writes them to the light or camera.
// Applying reads the current transforms of parent nodes, so those must be evaluated for the same
// frame beforehand. An animator owns its tracks, but not the node or the light or camera it
// drives.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// A point carried through its parent's world matrix, when it has a parent.
Vector3 placed(const Vector3& p, const char* parent, const NodeSet& nodes) {
  // An empty parent name means the point is already in world space.
  if (parent[0] == '\0') return p;
  Matrix34 m;
  parentMatrix(parent, nodes, &m);
  Vector3 out;
  transformPoint34(m, p, &out);
  return out;
}

void setColor(float* out, float r, float g, float b) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

}  // namespace

KLight* createKLight(Light** lights, int lightCount, const LightNode3ds* omniNode, const LightNode3ds* spotNode) {
  // A light comes from an omni node or a spot node, not both; the test below refuses having
  // neither.
  if (omniNode != nullptr && spotNode != nullptr) FATAL("Bad value !");
  const LightNode3ds* node = omniNode != nullptr ? omniNode : spotNode;
  if (node == nullptr || lights == nullptr || lightCount == 0) FATAL("Null pointer !");
  Light* light = nullptr;
  // The search stops at the first match, so among lights of the same name the earliest is driven.
  for (int i = 0; i < lightCount && light == nullptr; ++i)
    if (std::strcmp(lights[i]->name, node->name) == 0) light = lights[i];
  if (light == nullptr) FATAL("Null pointer !");
  KLight* k = TRACKED_NEW(KLight);
  if (k == nullptr) FATAL("Null pointer !");
  k->light = light;
  k->omniNode = omniNode;
  k->spotNode = spotNode;
  k->positionTrack = vectorTrackOf(node->position);
  k->colorTrack = colorTrackOf(node->color);
  // These tracks exist just for spots. evaluateKLight and applyKLight test spotNode before using
  // what they give.
  if (spotNode != nullptr) {
    k->targetTrack = vectorTrackOf(spotNode->target);
    k->hotspotTrack = floatTrackOf(spotNode->hotspot);
    k->falloffTrack = floatTrackOf(spotNode->falloff);
    k->rollTrack = floatTrackOf(spotNode->roll);
  }
  return k;
}

void evaluateKLight(KLight* k, float frame) {
  k->position = evalVector(frame, k->positionTrack);
  k->color = evalColor(frame, k->colorTrack);
  if (k->spotNode == nullptr) return;
  k->target = evalVector(frame, k->targetTrack);
  k->hotspot = evalFloat(frame, k->hotspotTrack);
  k->falloff = evalFloat(frame, k->falloffTrack);
  k->roll = evalFloat(frame, k->rollTrack);
}

void applyKLight(KLight* k, const NodeSet& nodes) {
  const LightNode3ds* node = k->spotNode != nullptr ? k->spotNode : k->omniNode;
  Light* light = k->light;
  // Position and target may hang from different parents, so each goes through its own.
  light->position = placed(k->position, node->parentName, nodes);
  if (k->spotNode != nullptr) light->target = placed(k->target, k->spotNode->targetParentName, nodes);
  const Vector3& c = k->color;
  setColor(light->ambient, c.x * 0.1f, c.y * 0.1f, c.z * 0.1f);
  setColor(light->diffuse, c.x, c.y, c.z);
  // The fourth power keeps highlights for bright colours: a component of 0.5 gives 0.05 ambient,
  // 0.5 diffuse and 0.0625 specular, while 1 stays 1.
  setColor(light->specular, c.x * c.x * c.x * c.x, c.y * c.y * c.y * c.y, c.z * c.z * c.z * c.z);
  // OpenGL accepts a cutoff from 0 to 90 degrees, or exactly 180, so a hotspot of 120 is brought
  // down to 90.
  if (k->spotNode != nullptr) light->spotCutoff = k->hotspot > 90.0f ? 90.0f : k->hotspot;
}

KCam* createKCam(Camera** cameras, int cameraCount, const CameraNode3ds* node) {
  if (cameras == nullptr || cameraCount == 0 || node == nullptr) FATAL("Null pointer !");
  Camera* camera = nullptr;
  // As with lights, the first camera of that name wins.
  for (int i = 0; i < cameraCount && camera == nullptr; ++i)
    if (std::strcmp(cameras[i]->name, node->name) == 0) camera = cameras[i];
  if (camera == nullptr) FATAL("Null pointer !");
  KCam* k = TRACKED_NEW(KCam);
  if (k == nullptr) FATAL("Null pointer !");
  k->camera = camera;
  k->node = node;
  k->positionTrack = vectorTrackOf(node->position);
  k->targetTrack = vectorTrackOf(node->target);
  k->fovTrack = floatTrackOf(node->fov);
  k->rollTrack = floatTrackOf(node->roll);
  return k;
}

void evaluateKCam(KCam* k, float frame) {
  k->position = evalVector(frame, k->positionTrack);
  k->target = evalVector(frame, k->targetTrack);
  k->fov = evalFloat(frame, k->fovTrack);
  k->roll = evalFloat(frame, k->rollTrack);
}

void applyKCam(KCam* k, const NodeSet& nodes) {
  Camera* camera = k->camera;
  // This changes just the Camera record; OpenGL sees the new view at the next applyCamera.
  camera->position = placed(k->position, k->node->parentName, nodes);
  camera->target = placed(k->target, k->node->targetParentName, nodes);
  camera->fov = k->fov;
  const double r = k->roll * kRadiansPerDegree;
  // The up vector turns in the xz plane, with z as up: roll 0 gives (0, 0, 1) and roll 90 gives
  // (-1, 0, 0). It is not made perpendicular to the view direction, which gluLookAt does itself,
  // but the two must not be parallel.
  camera->up = Vector3{static_cast<float>(-std::sin(r)), 0.0f, static_cast<float>(std::cos(r))};
}

void destroyKLight(KLight* k) {
  if (k == nullptr) return;
  // The tracks were made for this animator and go with it; the light and the node records stay.
  for (SplineTrack* t : {k->positionTrack, k->colorTrack, k->targetTrack, k->hotspotTrack, k->falloffTrack,
                         k->rollTrack})
    destroyTrack(t);
  trackedDelete(k);
}

void destroyKCam(KCam* k) {
  if (k == nullptr) return;
  for (SplineTrack* t : {k->positionTrack, k->targetTrack, k->fovTrack, k->rollTrack}) destroyTrack(t);
  trackedDelete(k);
}
