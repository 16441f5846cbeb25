// SPDX-License-Identifier: GPL-2.0-or-later
// Evaluation shared by all tracks (frame wrapping, segment search, ease
// curve) and the Hermite evaluation of vector, colour and float tracks.
// Nothing here allocates: evaluation runs for every animated node in every
// frame.
#include <cmath>

#include "core/fatal_error.h"
#include "math/splines_local.h"

namespace splines {

float wrapFrame(const SplineTrack& track, float frame) {
  if (track.repeat == 0 && track.loop == 0) return frame;
  const float first = track.keys[0].time;
  const float span = track.keys[track.keyCount - 1].time - first;
  // A track whose keys all share one time has no period to wrap over; it
  // plays as if it did not repeat.
  if (span == 0.0f) return frame;
  return std::fmod(frame, span) + first;
}

SegmentPoint findSegment(const SplineTrack& track, float frame) {
  const SplineKey* keys = track.keys;
  const int last = track.keyCount - 2;
  for (int i = 0; i <= last; ++i) {
    if (!(keys[i + 1].time >= frame)) continue;
    const float length = keys[i + 1].time - keys[i].time;
    if (length == 0.0f) return SegmentPoint{i, 1.0f, true};
    const float u = (frame - keys[i].time) / length;
    return SegmentPoint{i, easeCurve(u, keys[i].easeFrom, keys[i + 1].easeTo), false};
  }
  return SegmentPoint{last, 1.0f, true};
}

}  // namespace splines

float easeCurve(float u, float easeFrom, float easeTo) {
  float a = easeFrom, b = easeTo;
  const float sum = a + b;
  if (sum == 0.0f) return u;
  if (sum > 1.0f) {
    a /= sum;
    b /= sum;
  }
  const float k = 1.0f / (2.0f - a - b);
  // Accelerate over [0, a), run at constant speed, decelerate over
  // [1 - b, 1]. A side with no easing has no curved part: the straight part
  // runs up to that end (this also keeps u = 1 with b = 0 away from 0 / 0).
  if (a > 0.0f && u < a) return u * u * k / a;
  if (b <= 0.0f || u < 1.0f - b) return k * (2.0f * u - a);
  return 1.0f - (1.0f - u) * (1.0f - u) * k / b;
}

namespace {

void checkTrack(const SplineTrack* track, int keyType) {
  if (track == nullptr) FATAL("Null pointer !");
  if (track->keyType != keyType) FATAL("Wrong keytype !");
}

Vector3 xyz(const Quat& q) { return Vector3{q.x, q.y, q.z}; }

Vector3 hermite(const SplineKey& from, const SplineKey& to, float u) {
  const float u2 = u * u, u3 = u2 * u;
  const float h1 = 2 * u3 - 3 * u2 + 1;
  const float h2 = 3 * u2 - 2 * u3;
  const float h3 = u3 - 2 * u2 + u;
  const float h4 = u3 - u2;
  const Quat &p0 = from.value, &p1 = to.value, &m0 = from.outTangent, &m1 = to.inTangent;
  return Vector3{h1 * p0.x + h2 * p1.x + h3 * m0.x + h4 * m1.x,  //
                 h1 * p0.y + h2 * p1.y + h3 * m0.y + h4 * m1.y,  //
                 h1 * p0.z + h2 * p1.z + h3 * m0.z + h4 * m1.z};
}

// Vector and float tracks alike; float tracks carry their value in x.
Vector3 evalHermiteTrack(float frame, const SplineTrack& track) {
  const SplineKey* keys = track.keys;
  const int n = track.keyCount;
  if (n == 1) return xyz(keys[0].value);
  const float x = splines::wrapFrame(track, frame);
  if (x < keys[0].time) return xyz(keys[0].value);
  if (x > keys[n - 1].time) return xyz(keys[n - 1].value);
  const splines::SegmentPoint at = splines::findSegment(track, x);
  if (at.atSecondKey) return xyz(keys[at.index + 1].value);
  return hermite(keys[at.index], keys[at.index + 1], at.u);
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

Vector3 evalVector(float frame, const SplineTrack* track) {
  checkTrack(track, KEY_VECTOR);
  return evalHermiteTrack(frame, *track);
}

Vector3 evalColor(float frame, const SplineTrack* track) {
  checkTrack(track, KEY_VECTOR);
  const Vector3 c = evalHermiteTrack(frame, *track);
  return Vector3{clamp01(c.x), clamp01(c.y), clamp01(c.z)};
}

float evalFloat(float frame, const SplineTrack* track) {
  checkTrack(track, KEY_FLOAT);
  return evalHermiteTrack(frame, *track).x;
}
