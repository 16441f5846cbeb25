// Particle systems of a layer. Until the particle effect exists, a layer has
// none (the script reader refuses the class).
#include "efx/layer_local.h"

void updateParticleEffects(Layer*, float, float) {}
int drawParticleObject(Layer*, GlObject*) { return 0; }
void releaseParticleEffects(Layer*) {}
