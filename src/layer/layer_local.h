// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the layer module: the pieces shared by the per-kind effect files
// (layer_particles.cpp, layer_metaballs.cpp, layer_torus_knots.cpp,
// layer_tentacles.cpp, layer_characters.cpp, layer_skybox.cpp) and the core
// (layer.cpp, layer_render.cpp).
#pragma once

#include "layer/layer.h"
#include "math/math.h"

class GlObject;
class Material;
class PLAYER_3DS;
struct Camera;

extern Layer g_layer;  // the current layer

// 1 while the current layer draws with shadows (set by selectLayer and the
// engine block).
int layerShadowPass();
void setActiveCameraName(const char* name);

// ---------------------------------------------------------------- shared helpers
// The placement block from the values the script reader has checked (axis
// of unit length, no zero scale); a non-null emitter name makes the effect
// follow that light or object.
void fillPlacement(Placement* placement, const float* origin, float angle, const float* axis, const float* scale,
                   const char* emitterName);
// v scaled to unit length, or the zero vector when v is zero.
Vector3 unitOrZero(const Vector3& v);
// The world matrix of a placement: translate . rotate(angle, axis) . scale.
Matrix34 placementMatrix(const Placement& placement);
// Moves a placed effect's scene object with its emitter for this frame: a
// light of that name gives the origin (the effect's own rotation and scale
// stay), an object of that name gives its whole world matrix; no emitter or
// no match leaves the object where it is.
void placeEffect(Placement* placement, GlObject* sceneObject);
// A new material described by the texinfo file (its last block) and loaded.
Material* loadEffectMaterial(const char* texinfoPath);
// Unloads and frees a material from loadEffectMaterial; null is ignored.
void releaseEffectMaterial(Material* material);
// Adds an effect's custom object to the current scene, named from `format`
// ("$__TKnot%i") and the kind's counter, which is then incremented.
GlObject* addEffectObject(Material* material, const char* format, int* counter, const Matrix34& world,
                          const float* boxMin, const float* boxMax);
// The draw callback of every effect object.
void drawEffectObject(GlObject* object);

// ---------------------------------------------------------------- per-kind hooks
// Each kind's file implements its three or four hooks; renderLayer,
// drawEffectObject and unloadLayer call them in their fixed order.
// update*: the frame's activity test and work for every instance of the kind.
// draw*Object: 1 when `object` belongs to an instance of the kind (drawn when
// active), 0 when it does not.
// release*: destroys the kind's instances and empties the list.
void updateParticleEffects(Layer* layer, float deltaFrames, float t);
void updateMetaballEffects(Layer* layer, float t);
void updateTackleEffects(Layer* layer, float deltaFrames, float t);
void updateKnotEffects(Layer* layer, float t);
void updateAnimCharEffects(Layer* layer, float t);
int drawParticleObject(Layer* layer, GlObject* object);
int drawMetaballObject(Layer* layer, GlObject* object);
int drawKnotObject(Layer* layer, GlObject* object);
int drawAnimCharObject(Layer* layer, GlObject* object);
int drawTackleObject(Layer* layer, GlObject* object);
void releaseParticleEffects(Layer* layer);
void releaseMetaballEffects(Layer* layer);
void releaseKnotEffects(Layer* layer);
void releaseAnimCharEffects(Layer* layer);
void releaseTackleEffects(Layer* layer);

// The skybox: the layer time, the draw before the scene (view direction not
// normalised, the camera's up, state reset) and its release.
void setSkyboxTime(Layer* layer, float t);
// reset 1 starts from the driver's default state; 0 from the state as it is.
void drawLayerSkybox(Layer* layer, const Camera& camera, int reset = 1);
void releaseLayerSkybox(Layer* layer);
