// SPDX-License-Identifier: GPL-2.0-or-later
// Torus knots of a layer: creation from a TorusKnot block, the per-frame
// swell with the music and the regeneration, drawing and release.
#include <cmath>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/fatal_error.h"
#include "effects/music_levels.h"
#include "effects/torus_knot.h"
#include "layer/layer_local.h"
#include "scene/mesh_object.h"

namespace {

// Knots never leave the view by culling: their box covers everything.
constexpr float kHugeBoxMin[3] = {-100000000.0f, -100000000.0f, -100000000.0f};
constexpr float kHugeBoxMax[3] = {100000000.0f, 100000000.0f, 100000000.0f};

// The music swells the radii and the lumps; the time turns the twist to and
// fro and moves the lumps along the curve.
void animateKnot(const TorusKnotEffect& e, float level, float t) {
  TorusKnot* k = e.knot;
  k->radius1 = level * e.radius1scl + e.radius1;
  k->radius2 = level * e.radius2scl + e.radius2;
  k->rotation = t * e.rotdelta;
  k->twist = std::sin(t * e.twistfct) * e.twistscl + e.twist;
  k->lumpFactor = level * e.lumpscl + e.lumpfct;
}

}  // namespace

void addTorusKnot(const char* texinfo, int segments, int sides, const float* origin, float angle, const float* axis,
                  const float* scale, const char* emitterName, int curveBase, float curveP, float curveQ,
                  float curveE, int lumps, const float* animation, FrameRange* ranges) {
  auto* e = static_cast<TorusKnotEffect*>(TRACKED_MALLOC(int(sizeof(TorusKnotEffect))));
  if (e == nullptr) FATAL("Null pointer !");
  e->ranges = ranges;
  e->knot = createTorusKnot();
  e->knot->segments = segments;
  e->knot->sides = sides;
  e->knot->curveType = curveBase != 0 ? kKnotCurveTorusKnot : kKnotCurveCircle;
  e->knot->p = curveP;
  e->knot->q = curveQ;
  e->knot->e = curveE;
  e->knot->lumps = lumps;
  float* fields[10] = {&e->radius1, &e->radius1scl, &e->radius2, &e->radius2scl, &e->twist,
                       &e->twistfct, &e->twistscl, &e->lumpfct, &e->lumpscl, &e->rotdelta};
  for (int i = 0; i < 10; ++i) *fields[i] = animation[i];
  fillPlacement(&e->placement, origin, angle, axis, scale, emitterName);
  e->material = loadEffectMaterial(texinfo);
  e->next = g_layer.knots;
  g_layer.knots = e;
  e->sceneObject = addEffectObject(e->material, "$__TKnot%i", &g_layer.knotCount, placementMatrix(e->placement),
                                   kHugeBoxMin, kHugeBoxMax);
  e->sceneObject->flags |= OBJ_DRAWS_AS_MESH;  // drawKnotObject: the knot's arrays, nothing else
}

// The music level is smoothed once per frame, knots or not; an inactive
// knot keeps its last mesh.
void updateKnotEffects(Layer* layer, float t) {
  const float level = stepKnotLevel();
  for (TorusKnotEffect* e = layer->knots; e != nullptr; e = e->next) {
    e->active = rangesActive(e->ranges, t);
    if (e->active == 0) continue;
    placeEffect(&e->placement, e->sceneObject);
    animateKnot(*e, level, t);
    ReadingFile where(layer->scriptName);
    where.setLine(e->scriptLine);
    where.setPlace(nullptr, "block \"TorusKnot\"");
    e->knot->generate();
  }
}

int drawKnotObject(Layer* layer, GlObject* object) {
  for (TorusKnotEffect* e = layer->knots; e != nullptr; e = e->next) {
    if (e->sceneObject != object) continue;
    if (e->active == 1) e->knot->draw();
    return 1;
  }
  return 0;
}

void releaseKnotEffects(Layer* layer) {
  for (TorusKnotEffect* e = layer->knots; e != nullptr;) {
    TorusKnotEffect* next = e->next;
    destroyTorusKnot(e->knot);
    releaseEffectMaterial(e->material);
    freeRanges(e->ranges);
    TRACKED_FREE(e);
    e = next;
  }
  layer->knots = nullptr;
}
