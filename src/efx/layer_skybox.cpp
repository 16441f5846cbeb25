// The skybox of a layer. Until the skybox exists, a layer has none (the
// script reader refuses the class).
#include "efx/layer_local.h"

void setSkyboxTime(Layer*, float) {}
void drawLayerSkybox(Layer*, const Camera&) {}
void releaseLayerSkybox(Layer*) {}
