// Metaball effects of a layer. Until the metaball effect exists, a layer has
// none (the script reader refuses the class).
#include "efx/layer_local.h"

void updateMetaballEffects(Layer*, float) {}
int drawMetaballObject(Layer*, GlObject*) { return 0; }
void releaseMetaballEffects(Layer*) {}
