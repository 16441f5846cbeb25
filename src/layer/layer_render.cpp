// SPDX-License-Identifier: GPL-2.0-or-later
// One frame of the current layer: switches and camera events for the layer
// time, node animation, effect updates, the scene (with or without shadows,
// the effects drawn among its objects) and the lens flares last.
#include "glcompat/gl_entry.h"

#include <cmath>
#include <cstdio>

#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "effects/skybox.h"
#include "gfx/flare.h"
#include "gfx/gldriver.h"
#include "layer/layer_local.h"
#include "scene/scene_player.h"

namespace {

// Turns the global layer state into one picture, in an order the steps depend on. The time is
// wrapped first, and everything after it works from that wrapped value. The active camera name is
// the shared thread: it is reset each frame, may be replaced by an event, is corrected while the
// frame is prepared if the scene lacks that camera, and is finally read again to aim the flares.
// Effects are updated before the scene is drawn and reach the screen through its draw callbacks.
constexpr float kFlareFadePerFrame = 0.1f;

// Every entry whose target exists writes its flag each frame, on or off, so a flag clears itself
// once its ranges end. If two entries of one kind share a name, the later one in the list decides.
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

// The first event in list order that is active wins, even if later ones overlap it. With none
// active, the name set by renderLayer stands.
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

// Camera, viewport, background clear and (withSky) the sky: what both
// scene paths do before their objects.
const Camera& prepareFrame(bool withSky = true) {
  const Camera& camera = selectFrameCamera();
  glViewport(0, 0, g_driver->width, g_driver->height);
  if (g_layer.clearBack == 1) {
    glClearColor(g_layer.clearColor[0], g_layer.clearColor[1], g_layer.clearColor[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (withSky && g_layer.skybox != nullptr) drawLayerSkybox(&g_layer, camera);
  return camera;
}

void drawSkyBackdrop(const void* camera) { drawLayerSkybox(&g_layer, *static_cast<const Camera*>(camera), 0); }

// The sky goes behind the opaque meshes where the frame has a stencil to
// keep it there: what they hide of it is then never drawn.
void drawScene() {
  GLint stencilBits = 0;
  if (g_layer.skybox != nullptr && g_layer.skybox->behindOpaqueMeshes) glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  const Camera& camera = prepareFrame(stencilBits == 0);
  g_layer.scene->setupView();
  if (stencilBits == 0) {
    g_layer.scene->renderObjects();
    return;
  }
  const PLAYER_3DS::Backdrop sky{drawSkyBackdrop, &camera};
  g_layer.scene->renderObjects(&sky);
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
  // The map is built first, so that the screen viewport, the clear and the sky are set up directly
  // before the shadowed draw.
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

// The flare's place and colour for frame t; false when it is not active.
bool placeFlare(FlareEffect* f, float t) {
  f->active = rangesActive(f->ranges, t);
  if (!f->active) return false;
  if (f->followLight == 1) {
    if (const Light* light = g_layer.scene->findLight(f->lightName)) {
      f->position[0] = light->position.x;
      f->position[1] = light->position.y;
      f->position[2] = light->position.z;
      if (f->lightColor == 1)
        for (int i = 0; i < 3; ++i) f->color[i] = light->ambient[i];
    }
  }
  return true;
}

// A flare in sight brightens, one out of sight fades.
void fadeFlare(FlareEffect* f, bool visible, float deltaFrames) {
  f->intensity += (visible ? deltaFrames : -deltaFrames) * kFlareFadePerFrame;
  f->intensity = f->intensity < 0.0f ? 0.0f : f->intensity > 1.0f ? 1.0f : f->intensity;
}

void updateFlare(FlareEffect* f, const Vector3& view, float t, float deltaFrames) {
  if (!placeFlare(f, t)) return;
  const Vector3 dir = unitOrZero(Vector3{f->position[0], f->position[1], f->position[2]});
  double cosine = double(dir.x) * view.x + double(dir.y) * view.y + double(dir.z) * view.z;
  cosine = cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine;
  const float angle = static_cast<float>(std::acos(cosine));
  const float color[4] = {f->color[0] * f->intensity, f->color[1] * f->intensity, f->color[2] * f->intensity, 1.0f};
  const int visible = drawFlareTested(color, f->position, f->addMode, f->falloff, angle, &f->screenX, &f->screenY, 1);
  if (!visible && f->intensity > kFlareFadePerFrame)
    drawFlareAt(f->screenX, f->screenY, color, f->addMode, f->falloff, angle, 0.0f, 0.0f);
  fadeFlare(f, visible != 0, deltaFrames);
}

void drawFlares(float t, float deltaFrames) {
  if (g_layer.flares == nullptr) return;
  const Vector3 view = viewDirection();
  for (FlareEffect* f = g_layer.flares; f != nullptr; f = f->next) updateFlare(f, view, t, deltaFrames);
}

// Whether a flare of frame t lies in the camera's view, where only the
// frame's depth tells whether it is in sight; `pixels` then holds every
// pixel whose depth is read. The view is set up as the frame's draw sets
// it up.
bool flaresInView(float t, ViewportBox* pixels) {
  bool any = false;
  for (const FlareEffect* f = g_layer.flares; f != nullptr && !any; f = f->next) any = rangesActive(f->ranges, t);
  if (!any) return false;
  selectFrameCamera();
  g_layer.scene->setupView();
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  for (FlareEffect* f = g_layer.flares; f != nullptr; f = f->next) {
    int x = 0, y = 0;
    if (!placeFlare(f, t) || !flarePointInView(f->position, &x, &y)) continue;
    const bool first = x1 < x0;
    x0 = first || x < x0 ? x : x0;
    y0 = first || y < y0 ? y : y0;
    x1 = first || x > x1 ? x : x1;
    y1 = first || y > y1 ? y : y1;
  }
  if (x1 < x0) return false;
  *pixels = ViewportBox{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return true;
}

// A frame no one sees: the camera is chosen as a drawn frame chooses it and
// every flare fades as one out of view does.
void advanceUnseen(float t, float deltaFrames) {
  selectFrameCamera();
  for (FlareEffect* f = g_layer.flares; f != nullptr; f = f->next)
    if (placeFlare(f, t)) fadeFlare(f, false, deltaFrames);
}

}  // namespace

bool renderLayer(float deltaFrames, float time, FrameSight sight) {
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
  // A hidden frame whose flares' depth tests decide how bright they come
  // out later is drawn as always, kept to the pixels those tests read.
  ViewportBox flarePixels{};
  bool clipped = sight == FrameSight::kHidden && flaresInView(t, &flarePixels);
  // Within a clip already set (a texture layer's corner), put back after.
  const ViewportBox* outer = g_driver->frameClip();
  const ViewportBox outerBox = outer != nullptr ? *outer : ViewportBox{};
  if (clipped && outer != nullptr && !clipBox(&flarePixels, outerBox)) flarePixels = ViewportBox{0, 0, 0, 0};
  if (sight != FrameSight::kSeen && !clipped) {
    advanceUnseen(t, deltaFrames);
    return false;
  }
  if (clipped) g_driver->setFrameClip(&flarePixels);
  if (layerShadowPass() == 1)
    drawSceneShadowed();
  else
    drawScene();
  GL_ERROR_CHECK();
  drawFlares(t, deltaFrames);
  if (clipped) g_driver->setFrameClip(outer != nullptr ? &outerBox : nullptr);
  GL_ERROR_CHECK();
  return !clipped;
}
