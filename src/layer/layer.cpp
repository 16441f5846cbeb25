// SPDX-License-Identifier: GPL-2.0-or-later
#include "layer/layer.h"

#include <cstdio>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "core/log.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

// Holds the one current layer and fills, switches and empties it. The creation operations write
// into this record, selectLayer overwrites it with a saved copy, and unloadLayer destroys what its
// pointers reach. Copies are shallow, so several records may point to the same scene and effects,
// and only one of them may be unloaded. beginScene comes first for a new layer, because it creates
// the scene and sets defaults that later calls replace.
Layer g_layer;

namespace {

// Kept outside the layer record, so selectLayer does not change it.
char g_activeCamera[256];
// 1 only when the layer's shadowRender is exactly 1; beginScene and selectLayer keep the two in
// step.
int g_shadowPass = 0;

// Taking the array by reference makes sizeof give 256, so longer names are cut to 255 characters
// and still terminated.
void copyName(char (&to)[256], const char* from) { std::snprintf(to, sizeof to, "%s", from); }

template <class Record>
Record* newRecord() {
  auto* r = static_cast<Record*>(TRACKED_MALLOC(static_cast<int>(sizeof(Record))));
  if (r == nullptr) FATAL("Null pointer !");
  return r;
}

// Fits only records that own nothing but their ranges; other owned pointers would leak.
template <class Record>
void freeSimpleList(Record** head) {
  for (Record* r = *head; r != nullptr;) {
    Record* next = r->next;
    freeRanges(r->ranges);
    TRACKED_FREE(r);
    r = next;
  }
  *head = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the current layer
Layer* currentLayer() { return &g_layer; }

// Frees nothing: what the record points to must already be released or held by a saved copy.
void clearCurrentLayer() { std::memset(&g_layer, 0, sizeof g_layer); }

void selectLayer(const Layer& saved) {
  std::memcpy(&g_layer, &saved, sizeof g_layer);
  g_shadowPass = g_layer.shadowRender == 1;
}

int layerShadowPass() { return g_shadowPass; }

const char* activeCameraName() { return g_activeCamera; }

void setActiveCameraName(const char* name) { copyName(g_activeCamera, name); }

// Effects go before the scene, whose objects they may still point to. Saved copies of this layer
// are left with dangling pointers afterwards.
void unloadLayer() {
  GL_ERROR_CHECK();
  releaseParticleEffects(&g_layer);
  releaseMetaballEffects(&g_layer);
  freeSimpleList(&g_layer.flares);
  releaseKnotEffects(&g_layer);
  releaseAnimCharEffects(&g_layer);
  freeSimpleList(&g_layer.nameFlags);
  freeSimpleList(&g_layer.cameraEvents);
  releaseTackleEffects(&g_layer);
  releaseLayerSkybox(&g_layer);
  trackedDelete(g_layer.scene);
  clearCurrentLayer();
  GL_ERROR_CHECK();
}

// ---------------------------------------------------------------- creation operations
void beginScene(const char* filename, const char* shadowEmitter, const char* cameraName, float frameLoop,
                int shadowRender, int clearBack, float red, float green, float blue) {
  g_layer.clearBack = clearBack;
  g_layer.clearColor[0] = red;
  g_layer.clearColor[1] = green;
  g_layer.clearColor[2] = blue;
  writeLog("\n PROGRAM: -- Abount load [%s] ", filename);
  g_layer.scene = TRACKED_NEW(PLAYER_3DS, filename);
  if (g_layer.scene == nullptr) FATAL("Null pointer !");
  writeLog("\n PROGRAM: -- Loaded [%s] ", filename);
  copyName(g_layer.shadowEmitterName, shadowEmitter != nullptr ? shadowEmitter : "Spot01");
  copyName(g_layer.cameraName, cameraName != nullptr ? cameraName : "Camera01");
  g_layer.frameLoop = frameLoop;
  g_layer.shadowRender = shadowRender;
  setActiveCameraName(g_layer.cameraName);
  // These defaults overwrite earlier values, so setShadowParas has to be called after beginScene.
  g_layer.DepthSlopeScale = 0.0f;
  g_layer.DepthSlopeBias = 0;
  g_layer.AlphaBias = 0.0f;
  g_layer.EmiterNearPlane = 45.0f;
  g_layer.EmiterFarPlane = 512.0f;
  g_layer.EmiterFOV = 16.0f;
  g_shadowPass = shadowRender == 1;
}

void setShadowParas(float depthSlopeScale, int depthSlopeBias, float alphaBias, float emitterFov, float emitterNear,
                    float emitterFar) {
  g_layer.DepthSlopeScale = depthSlopeScale;
  g_layer.DepthSlopeBias = depthSlopeBias;
  g_layer.AlphaBias = alphaBias;
  g_layer.EmiterFOV = emitterFov;
  g_layer.EmiterNearPlane = emitterNear;
  g_layer.EmiterFarPlane = emitterFar;
}

void setLayerFog(float nearPlane, float farPlane, float red, float green, float blue) {
  // Fog is stored in the scene, not in the layer record, so beginScene must have run.
  if (g_layer.scene == nullptr) FATAL("Null pointer !");
  g_layer.scene->setFog(nearPlane, farPlane, red, green, blue);
}

void addNameFlag(int kind, const char* name, FrameRange* ranges) {
  NameFlag* f = newRecord<NameFlag>();
  // The record now owns the list and frees it on unload; sharing one list between two records
  // would free it twice. A null list means active at any time.
  f->ranges = ranges;
  f->kind = kind;
  copyName(f->name, name);
  f->next = g_layer.nameFlags;
  g_layer.nameFlags = f;
}

void addCameraEvent(FrameRange* ranges, const char* cameraName) {
  CameraEvent* e = newRecord<CameraEvent>();
  e->ranges = ranges;
  copyName(e->name, cameraName);
  e->next = g_layer.cameraEvents;
  g_layer.cameraEvents = e;
}

void addFlare(const char* lightName, const float* origin, const float* color, int falloff, int addMode,
              int lightColor, FrameRange* ranges) {
  FlareEffect* f = newRecord<FlareEffect>();
  // Without a light name the flare stays at the given origin.
  if (lightName != nullptr) {
    f->followLight = 1;
    copyName(f->lightName, lightName);
  }
  std::memcpy(f->position, origin, sizeof f->position);
  std::memcpy(f->color, color, sizeof f->color);
  f->falloff = falloff;
  f->addMode = addMode;
  f->lightColor = lightColor;
  f->intensity = 0.0f;
  f->ranges = ranges;
  f->next = g_layer.flares;
  g_layer.flares = f;
}
