// SPDX-License-Identifier: GPL-2.0-or-later
// One frame of the current layer: switches and camera events for the layer
// time, node animation, effect updates, the scene (with or without shadows,
// the effects drawn among its objects) and the lens flares last.
#include "glcompat/gl_entry.h"

#include <cmath>
#include <cstdio>

#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "gfx/flare.h"
#include "gfx/gldriver.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

namespace {

constexpr float kFlareFadePerFrame = 0.1f;

void applyNameFlags(float t) {
  PLAYER_3DS* scene = g_layer.scene;
  for (const NameFlag* f = g_layer.nameFlags; f != nullptr; f = f->next) {
    const int on = rangesActive(f->ranges, t);
    if (f->kind == kNameFlagDisableLight) {
      if (Light* light = scene->findLight(f->name)) light->disabled = on;
      continue;
    }
    GlObject* object = scene->findObject(f->name);
    if (object == nullptr) continue;
    const int bit = f->kind == kNameFlagNoShadow ? OBJ_NOSHADOW : f->kind == kNameFlagHide ? OBJ_HIDDEN : OBJ_NOLIGHT;
    if (on)
      object->flags |= bit;
    else
      object->flags &= ~bit;
  }
}

void applyCameraEvents(float t) {
  for (const CameraEvent* e = g_layer.cameraEvents; e != nullptr; e = e->next)
    if (rangesActive(e->ranges, t)) {
      setActiveCameraName(e->name);
      return;
    }
}

// The camera of this frame, falling back to the layer's own when a camera
// event names one the scene does not have.
const Camera& selectFrameCamera() {
  PLAYER_3DS* scene = g_layer.scene;
  scene->selectCamera(activeCameraName());
  const Camera* camera = scene->findCamera(activeCameraName());
  if (camera == nullptr) {
    scene->selectCamera(g_layer.cameraName);
    setActiveCameraName(g_layer.cameraName);
    camera = scene->findCamera(g_layer.cameraName);
    if (camera == nullptr) {
      ReadingFile where(g_layer.scriptName);
      where.setLine(g_layer.cameraLine);
      char what[400];
      std::snprintf(what, sizeof what, "key \"cameraname\": the scene has no camera \"%s\"", g_layer.cameraName);
      FATAL_AT("Null pointer !", nullptr, what);
    }
  }
  return *camera;
}

// Camera, viewport, background clear and sky: what both scene paths do
// before their objects.
void prepareFrame() {
  const Camera& camera = selectFrameCamera();
  glViewport(0, 0, g_driver->width, g_driver->height);
  if (g_layer.clearBack == 1) {
    glClearColor(g_layer.clearColor[0], g_layer.clearColor[1], g_layer.clearColor[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (g_layer.skybox != nullptr) drawLayerSkybox(&g_layer, camera);
}

void drawScene() {
  prepareFrame();
  g_layer.scene->setupView();
  g_layer.scene->renderObjects();
}

void drawSceneShadowed() {
  const Light* emitter = g_layer.scene->findLight(g_layer.shadowEmitterName);
  if (emitter == nullptr) FATAL("Null pointer !");
  EmitterView view{};
  view.position = emitter->position;
  view.target = emitter->target;
  view.up = Vector3{0.0f, 0.0f, 1.0f};
  view.nearPlane = g_layer.EmiterNearPlane;
  view.farPlane = g_layer.EmiterFarPlane;
  view.fov = g_layer.EmiterFOV;
  view.polygonOffsetFactor = g_layer.DepthSlopeScale;
  view.polygonOffsetUnits = g_layer.DepthSlopeBias;
  g_layer.scene->buildShadowMap(view);
  prepareFrame();
  g_layer.scene->renderShadowed(g_layer.AlphaBias);
}

Vector3 viewDirection() {
  const Camera* camera = g_layer.scene->findCamera(activeCameraName());
  if (camera == nullptr) return Vector3{0.0f, 0.0f, 0.0f};
  return unitOrZero(Vector3{camera->target.x - camera->position.x, camera->target.y - camera->position.y,
                            camera->target.z - camera->position.z});
}

void updateFlare(FlareEffect* f, const Vector3& view, float t, float deltaFrames) {
  f->active = rangesActive(f->ranges, t);
  if (!f->active) return;
  if (f->followLight == 1) {
    if (const Light* light = g_layer.scene->findLight(f->lightName)) {
      f->position[0] = light->position.x;
      f->position[1] = light->position.y;
      f->position[2] = light->position.z;
      if (f->lightColor == 1)
        for (int i = 0; i < 3; ++i) f->color[i] = light->ambient[i];
    }
  }
  const Vector3 dir = unitOrZero(Vector3{f->position[0], f->position[1], f->position[2]});
  double cosine = double(dir.x) * view.x + double(dir.y) * view.y + double(dir.z) * view.z;
  cosine = cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine;
  const float angle = static_cast<float>(std::acos(cosine));
  const float color[4] = {f->color[0] * f->intensity, f->color[1] * f->intensity, f->color[2] * f->intensity, 1.0f};
  const int visible = drawFlareTested(color, f->position, f->addMode, f->falloff, angle, &f->screenX, &f->screenY, 1);
  if (visible) {
    f->intensity += deltaFrames * kFlareFadePerFrame;
  } else {
    if (f->intensity > kFlareFadePerFrame)
      drawFlareAt(f->screenX, f->screenY, color, f->addMode, f->falloff, angle, 0.0f, 0.0f);
    f->intensity -= deltaFrames * kFlareFadePerFrame;
  }
  f->intensity = f->intensity < 0.0f ? 0.0f : f->intensity > 1.0f ? 1.0f : f->intensity;
}

void drawFlares(float t, float deltaFrames) {
  if (g_layer.flares == nullptr) return;
  const Vector3 view = viewDirection();
  for (FlareEffect* f = g_layer.flares; f != nullptr; f = f->next) updateFlare(f, view, t, deltaFrames);
}

}  // namespace

void renderLayer(float deltaFrames, float time) {
  GL_ERROR_CHECK();
  if (g_layer.scene == nullptr) FATAL("Null pointer !");
  // A frame's problem names the script it was read from.
  ReadingFile where(g_layer.scriptName);
  const float t = std::fmod(time, g_layer.frameLoop);
  setActiveCameraName(g_layer.cameraName);
  if (g_layer.skybox != nullptr) setSkyboxTime(&g_layer, t);
  applyNameFlags(t);
  applyCameraEvents(t);
  g_layer.scene->animate(t);
  updateParticleEffects(&g_layer, deltaFrames, t);
  updateMetaballEffects(&g_layer, t);
  updateTackleEffects(&g_layer, deltaFrames, t);
  updateKnotEffects(&g_layer, t);
  updateAnimCharEffects(&g_layer, t);
  if (layerShadowPass() == 1)
    drawSceneShadowed();
  else
    drawScene();
  GL_ERROR_CHECK();
  drawFlares(t, deltaFrames);
  GL_ERROR_CHECK();
}
