// Animated characters of a layer. Until the character effect exists, a
// layer has none (the script reader refuses the class).
#include "efx/layer_local.h"

void updateAnimCharEffects(Layer*, float) {}
int drawAnimCharObject(Layer*, GlObject*) { return 0; }
void releaseAnimCharEffects(Layer*) {}
