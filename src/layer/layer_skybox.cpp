// SPDX-License-Identifier: GPL-2.0-or-later
// The skybox of a layer: at most one, made by the first SkyBox block, set to
// the layer time every frame and drawn after the clear, before the scene.
#include "core/log.h"
#include "effects/skybox.h"
#include "layer/layer_local.h"
#include "scene/scene_types.h"

void createSkybox(const char* clouds, const char* stex0, const char* stex1, const char* stex2, const char* stex3,
                  const char* stex4, const char* stex5) {
  if (g_layer.skybox != nullptr) {
    writeLog("\n Skybox already exist !");
    return;
  }
  g_layer.skybox = createSkyBox(clouds, stex0, stex1, stex2, stex3, stex4, stex5);
}

void setSkyboxTime(Layer* layer, float t) {
  if (layer->skybox != nullptr) layer->skybox->setTime(t);
}

// The sky turns with the camera but never moves with it: only the view
// direction and the up vector reach it. The draw starts from the driver's
// default state.
void drawLayerSkybox(Layer* layer, const Camera& camera, int reset) {
  if (layer->skybox == nullptr) return;
  const Vector3 direction{camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                          camera.target.z - camera.position.z};
  layer->skybox->draw(direction, camera.up, reset);
}

void releaseLayerSkybox(Layer* layer) {
  releaseSkyBox(layer->skybox);
  layer->skybox = nullptr;
}
