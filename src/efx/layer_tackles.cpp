// Tentacle sets of a layer. Until the tackle effect exists, a layer has none
// (the script reader refuses the class).
#include "efx/layer_local.h"

void updateTackleEffects(Layer*, float, float) {}
int drawTackleObject(Layer*, GlObject*) { return 0; }
void releaseTackleEffects(Layer*) {}
