// SPDX-License-Identifier: GPL-2.0-or-later
// Tackles: a bundle of tentacles growing from the object origin. Each
// tentacle is a chain of points that keeps morphing in straight lines from one
// random wavy shape to the next, drawn as a four-sided tube tapering to a tip.
//
// Lifecycle: createTackleSet (random shapes, then a warm-up of 4 x tcSteps
// one-frame updates) -> update() every frame the effect is active -> draw()
// when the scene draws the effect's object (material and world matrix are
// already set) -> releaseTackleSet. The set owns its tentacles and their
// arrays. Random numbers come from the shared stream (effects/random_stream.h),
// so sets created one after another get different shapes.
#pragma once

struct Tentacle {
  int pointCount;  // = segments
  float timer;     // frames left in the current morph
  float* points;   // pointCount x (x, y, z): the current chain
  float* motion;   // pointCount x (x, y, z): displacement per frame in this morph
};

struct TackleSet {
  int segments;     // points per tentacle, 3..1024
  int tackleCount;  // tentacles, 1..1024
  Tentacle* tentacles;
  float tcScale;     // length of a tentacle's straight part
  float tcWildness;  // amplitude of the waves over the straight part
  int tcSteps;       // frames a morph lasts before randomisation (>= 1)
  float tcAngleWid;  // wave frequency along the tentacle
  float tcRingSize;  // tube radius at the root

  // Advances every tentacle's morph by dt frames; a tentacle whose morph
  // ends picks a new random target and does not move in that update.
  void update(float dt);
  // Draws every tentacle as a tube in immediate mode with the current state.
  void draw() const;
};

// A morph of this many frames lasts five minutes: no show waits that long,
// and the warm-up (4 x tcSteps updates) of a larger value would keep the
// show loading for hours.
constexpr int kMaxTackleSteps = 10000;

// Stores the values, gives every tentacle a random shape and warms the set up.
// Fatal "Bad value !" for segments outside 3..1024, a tentacle count outside
// 1..1024 or tcSteps outside 1..kMaxTackleSteps.
TackleSet* createTackleSet(int segments, int tackleCount, float tcScale, float tcWildness, int tcSteps,
                           float tcAngleWid, float tcRingSize);
// Frees every tentacle's arrays, the tentacle array and the record; null is
// ignored.
void releaseTackleSet(TackleSet* set);

// A new random shape of `segments` points into `out` (segments x 3 floats):
// a straight part of length tcScale in a random direction (point k at
// k x tcScale / segments) plus tcWildness-high sine waves per axis.
void fillRandomChain(const TackleSet& set, float* out);

// One ring of a tube: four corners around a centre, each with the frame
// vector it points along as its normal (not normalised) and the (x, y) of its
// unit position as texture coordinates.
struct TackleRing {
  float corners[4][3];
  float normals[4][3];
  float texCoords[4][2];
};

// The frame (s1, s2) of a ring facing `direction` (unit length): s1 from the
// direction's dominant axis, s2 = direction x s1. Neither is normalised.
void tackleRingFrame(const float direction[3], float s1[3], float s2[3]);
// The ring at `centre` with `radius` facing unit(direction); `tip` collapses
// it into its centre (s1 = s2 = 0).
void buildTackleRing(const float centre[3], float radius, const float direction[3], int tip, TackleRing* ring);
