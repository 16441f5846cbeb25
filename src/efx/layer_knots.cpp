// Torus knots of a layer. Until the knot effect exists, a layer has none
// (the script reader refuses the class).
#include "efx/layer_local.h"

void updateKnotEffects(Layer*, float) {}
int drawKnotObject(Layer*, GlObject*) { return 0; }
void releaseKnotEffects(Layer*) {}
