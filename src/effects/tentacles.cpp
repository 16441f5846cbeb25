// SPDX-License-Identifier: GPL-2.0-or-later
// Tackles: the random chains, creation with its warm-up, the morphing update
// and release. The tube draw lives in tentacles_draw.cpp.
#include "effects/tentacles.h"

#include <cmath>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "effects/fast_math.h"
#include "effects/random_stream.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

// (5000 - value mod 10000) x 0.0002, in -0.9998 .. 1.0.
float symmetricRandom() { return static_cast<float>(5000 - randomValue() % 10000) * 0.0002f; }

// A morph lasts tcSteps frames give or take half of that.
float morphLength(const TackleSet& set) {
  const float q = symmetricRandom();
  return static_cast<float>(set.tcSteps) + q * (static_cast<float>(set.tcSteps) * 0.5f);
}

float* allocatePoints(int segments) {
  float* points = static_cast<float*>(TRACKED_MALLOC(segments * 3 * static_cast<int>(sizeof(float))));
  if (points == nullptr) FATAL("Null pointer !");
  return points;
}

// A morph has ended: pick the next target and the per-frame step to it.
void startMorph(const TackleSet& set, Tentacle* tentacle) {
  tentacle->timer = morphLength(set);
  fillRandomChain(set, tentacle->motion);
  const int values = tentacle->pointCount * 3;
  for (int i = 0; i < values; ++i)
    tentacle->motion[i] = (tentacle->motion[i] - tentacle->points[i]) / tentacle->timer;
}

}  // namespace

void fillRandomChain(const TackleSet& set, float* out) {
  // The nine randoms are drawn in this order whatever uses them first.
  const float qa = symmetricRandom(), qb = symmetricRandom(), qc = symmetricRandom();
  const float qe = symmetricRandom(), qf = symmetricRandom(), qh = symmetricRandom();
  const float ql = symmetricRandom(), qo = symmetricRandom(), qr = symmetricRandom();
  const int n = set.segments;
  const float inv = fastInvSqrt(qa * qa + qb * qb + qc * qc);
  const float perPoint = set.tcScale / static_cast<float>(n);
  const float step[3] = {qa * inv * perPoint, qb * inv * perPoint, qc * inv * perPoint};
  float angle[3] = {qe * kTwoPi, qh * kTwoPi, qo * kTwoPi};
  const float delta[3] = {qf * kTwoPi * set.tcAngleWid, ql * kTwoPi * set.tcAngleWid, qr * kTwoPi * set.tcAngleWid};
  float straight[3] = {0, 0, 0};
  out[0] = out[1] = out[2] = 0.0f;
  // The straight part and the angles accumulate step by step in single
  // precision, as the shapes were tuned.
  for (int k = 1; k < n; ++k) {
    for (int i = 0; i < 3; ++i) {
      straight[i] += step[i];
      out[k * 3 + i] = straight[i] + set.tcWildness * std::sin(angle[i]);
      angle[i] += delta[i];
    }
  }
}

void TackleSet::update(float dt) {
  for (int t = 0; t < tackleCount; ++t) {
    Tentacle* tentacle = &tentacles[t];
    if (tentacle->timer > 0.0f && tentacle->timer - dt > 0.0f) {
      tentacle->timer -= dt;
      const int values = tentacle->pointCount * 3;
      for (int i = 0; i < values; ++i) tentacle->points[i] += dt * tentacle->motion[i];
    } else {
      startMorph(*this, tentacle);
    }
  }
}

TackleSet* createTackleSet(int segments, int tackleCount, float tcScale, float tcWildness, int tcSteps,
                           float tcAngleWid, float tcRingSize) {
  if (segments < 3 || segments > 1024 || tackleCount < 1 || tackleCount > 1024 || tcSteps < 1 ||
      tcSteps > kMaxTackleSteps)
    FATAL("Bad value !");
  TackleSet* set = static_cast<TackleSet*>(TRACKED_MALLOC(static_cast<int>(sizeof(TackleSet))));
  if (set == nullptr) FATAL("Null pointer !");
  set->segments = segments;
  set->tackleCount = tackleCount;
  set->tcScale = tcScale;
  set->tcWildness = tcWildness;
  set->tcSteps = tcSteps;
  set->tcAngleWid = tcAngleWid;
  set->tcRingSize = tcRingSize;

  set->tentacles = static_cast<Tentacle*>(TRACKED_MALLOC(tackleCount * static_cast<int>(sizeof(Tentacle))));
  if (set->tentacles == nullptr) FATAL("Null pointer !");
  for (int t = 0; t < tackleCount; ++t) {
    Tentacle* tentacle = &set->tentacles[t];
    tentacle->pointCount = segments;
    tentacle->timer = morphLength(*set);
    tentacle->points = allocatePoints(segments);
    tentacle->motion = allocatePoints(segments);
    fillRandomChain(*set, tentacle->points);
    // For the first morph the second array holds a whole chain, not a step:
    // the warm-up below runs past that morph and a full second one, so the
    // first shapes shown are ordinary ones.
    fillRandomChain(*set, tentacle->motion);
  }
  for (long long k = 0; k < 4LL * tcSteps; ++k) set->update(1.0f);
  return set;
}

void releaseTackleSet(TackleSet* set) {
  if (set == nullptr) return;
  for (int t = 0; t < set->tackleCount; ++t) {
    TRACKED_FREE(set->tentacles[t].points);
    TRACKED_FREE(set->tentacles[t].motion);
  }
  TRACKED_FREE(set->tentacles);
  TRACKED_FREE(set);
}
