// SPDX-License-Identifier: GPL-2.0-or-later
// Kochanek-Bartels tangents of vector and float tracks. Each key gets an
// incoming tangent (used by the segment that ends at it) and an outgoing
// one (used by the segment that starts at it), both already scaled to the
// lengths of the neighbouring segments so that evaluation is a plain
// Hermite polynomial per segment.
#include "math/splines_local.h"

namespace splines {
namespace {

// Only x, y, z of a key's Quat fields carry vector and float data.
struct Vec {
  float x, y, z;
};

Vec valueOf(const SplineKey& key) { return Vec{key.value.x, key.value.y, key.value.z}; }
Vec operator-(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(float s, Vec a) { return Vec{s * a.x, s * a.y, s * a.z}; }

void store(Vec v, Quat* tangent) {
  tangent->x = v.x;
  tangent->y = v.y;
  tangent->z = v.z;
}

// a / b, or `fallback` (the value for evenly spaced keys) when keys share a
// time and the ratio is undefined.
float ratioOr(float a, float b, float fallback) { return b != 0.0f ? a / b : fallback; }

// Both tangents of key k from its previous key p and next key q. Times are
// unwrapped across the end of a looping track so that the segment lengths
// around k stay positive.
void tcbTangents(SplineKey* keys, int k, int p, int q, float lastTime) {
  const SplineKey& key = keys[k];
  float tp = keys[p].time, tk = key.time, tq = keys[q].time;
  if (tp > tk) {
    tk += lastTime;
    tq += lastTime;
  } else if (tk > tq) {
    tq += lastTime;
  }

  const float T = key.tension, C = key.continuity, B = key.bias;
  const Vec toNext = valueOf(keys[q]) - valueOf(key);
  const Vec fromPrev = valueOf(key) - valueOf(keys[p]);
  const float inScale = ratioOr(tk - tp, tq - tp, 0.5f);
  const float outScale = ratioOr(tq - tk, tq - tp, 0.5f);
  const Vec in = ((1 - T) * (1 + C) * (1 - B)) * toNext + ((1 - T) * (1 - C) * (1 + B)) * fromPrev;
  const Vec out = ((1 - T) * (1 - C) * (1 - B)) * toNext + ((1 - T) * (1 + C) * (1 + B)) * fromPrev;
  store(inScale * in, &keys[k].inTangent);
  store(outScale * out, &keys[k].outTangent);
}

// The tangent at the free end of an open track, from the chord to the
// neighbouring key (`step`) and the chord over two keys (`span`), corrected
// for their spacing so that keys moving evenly in time keep an even speed
// up to the end. Both chords point along the track.
Vec endTangent(float tension, Vec step, float stepTime, Vec span, float spanTime) {
  const Vec half = 0.5f * span;
  const float e = 0.25f - ratioOr(stepTime, 2.0f * spanTime, 0.25f);
  return (1 - tension) * (half + 1.5f * (step - half) + e * span);
}

void openEnds(SplineKey* keys, int n) {
  const SplineKey &k0 = keys[0], &k1 = keys[1], &k2 = keys[2];
  store(endTangent(k0.tension, valueOf(k1) - valueOf(k0), k1.time - k0.time, valueOf(k2) - valueOf(k0),
                   k2.time - k0.time),
        &keys[0].outTangent);

  const SplineKey &last = keys[n - 1], &near = keys[n - 2], &far = keys[n - 3];
  store(endTangent(last.tension, valueOf(last) - valueOf(near), last.time - near.time,
                   valueOf(last) - valueOf(far), last.time - far.time),
        &keys[n - 1].inTangent);
}

}  // namespace

void computeTangents(SplineTrack* track) {
  SplineKey* keys = track->keys;
  const int n = track->keyCount;
  if (n == 2) {
    const Vec chord = valueOf(keys[1]) - valueOf(keys[0]);
    store((1 - keys[0].tension) * chord, &keys[0].outTangent);
    store((1 - keys[1].tension) * chord, &keys[1].inTangent);
    return;
  }

  const float lastTime = keys[n - 1].time;
  for (int k = 1; k <= n - 2; ++k) tcbTangents(keys, k, k - 1, k + 1, lastTime);
  if (track->loop != 0) {
    // The ends of a loop are one point: both see key n-2 before and key 1
    // after.
    tcbTangents(keys, 0, n - 2, 1, lastTime);
    tcbTangents(keys, n - 1, n - 2, 1, lastTime);
  } else {
    openEnds(keys, n);
  }
}

}  // namespace splines
