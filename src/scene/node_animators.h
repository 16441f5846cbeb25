// SPDX-License-Identifier: GPL-2.0-or-later
// Node animators: each keyframer node of a scene becomes one animator that
// evaluates its tracks at a frame and writes the result into the scene
// model. KObj drives a mesh (and its morphing), KDummy is a pure transform
// other nodes hang from, KLight drives a light, KCam a camera.
// Parents are found by name every frame and their matrices rebuilt from
// their current values: nothing is cached between nodes or frames, so a
// frame may jump anywhere (frame loops).
// Lifecycle: created by the scene's import, destroyed with it; the node
// records belong to the scene's reader database.
#pragma once

#include "math/math.h"
#include "reader3ds/reader3ds.h"
#include "scene/scene_types.h"
#include "math/splines.h"

class GlObject;

struct NodeTransform {
  SplineTrack* positionTrack;
  SplineTrack* rotationTrack;
  SplineTrack* scaleTrack;
  Matrix34 rotation;
  Vector3 position;
  Vector3 scale;
};

struct KObj {
  const ObjectNode3ds* node;
  NodeTransform transform;
  int hasMorph;
  SplineTrack* morphTrack;
  float morphValue;
  float morphFraction;
  const char* morphSource;  // names of two morph keys, inside the node record
  const char* morphTarget;
  GlObject* mesh;
};

struct KDummy {
  const ObjectNode3ds* node;
  NodeTransform transform;
};

struct KLight {
  Light* light;
  const LightNode3ds* omniNode;
  const LightNode3ds* spotNode;
  Vector3 position, color, target;
  float hotspot, falloff, roll;
  SplineTrack* positionTrack;
  SplineTrack* colorTrack;
  SplineTrack* targetTrack;
  SplineTrack* hotspotTrack;
  SplineTrack* falloffTrack;
  SplineTrack* rollTrack;
};

struct KCam {
  Camera* camera;
  const CameraNode3ds* node;
  Vector3 position, target;
  float fov, roll;
  SplineTrack* positionTrack;
  SplineTrack* targetTrack;
  SplineTrack* fovTrack;
  SplineTrack* rollTrack;
};

// Every node a parent name may refer to.
struct NodeSet {
  KObj** objects;
  int objectCount;
  KDummy** dummies;
  int dummyCount;
};

KObj* createKObj(GlObject** objects, int objectCount, const ObjectNode3ds* node);
KDummy* createKDummy(const ObjectNode3ds* node);
KLight* createKLight(Light** lights, int lightCount, const LightNode3ds* omniNode, const LightNode3ds* spotNode);
KCam* createKCam(Camera** cameras, int cameraCount, const CameraNode3ds* node);

void evaluateKObj(KObj* k, float frame);
void evaluateKDummy(KDummy* k, float frame);
void evaluateKLight(KLight* k, float frame);
void evaluateKCam(KCam* k, float frame);

void composeKObj(KObj* k, const NodeSet& nodes);
void applyKLight(KLight* k, const NodeSet& nodes);
void applyKCam(KCam* k, const NodeSet& nodes);

// The world matrix of the node named `name` (an object node's name, or
// "$$$DUMMY." and a dummy's instance name).
void parentMatrix(const char* name, const NodeSet& nodes, Matrix34* out);
// The node's own matrix: scaled, then rotated, then moved.
void localMatrix(const NodeTransform& t, Matrix34* out);
// Places a child under its parent: the child's matrix first, the parent's second.
void composeWithParent(const Matrix34& parent, const Matrix34& local, Matrix34* out);

void destroyKObj(KObj* k);
void destroyKDummy(KDummy* k);
void destroyKLight(KLight* k);
void destroyKCam(KCam* k);
