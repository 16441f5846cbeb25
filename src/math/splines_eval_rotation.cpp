// SPDX-License-Identifier: GPL-2.0-or-later
// Evaluation of rotation tracks: a spherical cubic built from three slerps
// between the keys' quaternions and their control quaternions.
#include <cmath>

#include "core/fatal_error.h"
#include "math/splines_local.h"

namespace {

constexpr double kTurnsPerRadian = 0.15915494309189535;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterTurn = 1.5707963267948966;

using Slerp = void (*)(const Quat&, const Quat&, float, int, Quat*);

struct SlerpChoice {
  Slerp slerp;
  int spins;
};

// Whole turns of the segment's key are played as extra spins. What is left
// over decides the arc: up to a quarter turn the shorter arc is the
// intended one; beyond it the quaternions may sit on opposite hemispheres
// for a rotation that really goes the long way, so no flip is allowed.
SlerpChoice chooseSlerp(const SplineKey& from, const SplineKey& to) {
  const double angle = double(to.angleSum) - from.angleSum;
  const int spins = int(std::trunc(angle * kTurnsPerRadian));
  const bool direct = std::fabs(angle - spins * kTwoPi) > kQuarterTurn;
  return SlerpChoice{direct ? slerpDirect : slerpShortest, spins};
}

Quat squad(const SplineKey& from, const SplineKey& to, float u) {
  const SlerpChoice choice = chooseSlerp(from, to);
  Quat onKeys, onControls, result;
  choice.slerp(from.value, to.value, u, choice.spins, &onKeys);
  choice.slerp(from.outTangent, to.inTangent, u, choice.spins, &onControls);
  choice.slerp(onKeys, onControls, 2.0f * u * (1.0f - u), 0, &result);
  return result;
}

Quat rotationAt(float frame, const SplineTrack& track) {
  const SplineKey* keys = track.keys;
  const int n = track.keyCount;
  if (n == 1) return keys[0].value;
  const float x = splines::wrapFrame(track, frame);
  if (x < keys[0].time) return keys[0].value;
  if (x > keys[n - 1].time) return keys[n - 1].value;
  const splines::SegmentPoint at = splines::findSegment(track, x);
  if (at.atSecondKey) return keys[at.index + 1].value;
  return squad(keys[at.index], keys[at.index + 1], at.u);
}

}  // namespace

void evalRotation(float frame, const SplineTrack* track, Matrix34* out) {
  if (track == nullptr) FATAL("Null pointer !");
  if (track->keyType != KEY_ROTATION) FATAL("Wrong keytype !");
  float rows[9];
  quatToRotation(rotationAt(frame, *track), rows);
  identity34(out);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out->m[4 * r + c] = rows[3 * r + c];
}
