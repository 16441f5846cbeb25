// SPDX-License-Identifier: GPL-2.0-or-later
// Rotation tracks: the file's relative axis-angle keys become absolute
// quaternions, and each key gets an incoming and an outgoing control
// quaternion for the spherical cubic (squad) evaluation, shaped by the same
// tension, continuity and bias rules as the vector tracks.
#include <cmath>

#include "math/splines_local.h"

namespace splines {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.2957812;
// A key angle this close to a whole turn or beyond counts as spinning.
constexpr double kFullTurnLimit = 6.283175307179587;
constexpr float kTwoPiFloat = 6.2831855f;

// A rotation of exactly one or more whole turns would give a quaternion at
// (or next to) the negated previous one, and the slerp would blend it away
// into no motion at all. A small extra angle keeps the turn visible.
float withFullTurnNudge(float angle) {
  if (angle <= kPi) return angle;
  const double degrees = std::trunc(angle * kDegreesPerRadian);
  if (std::fmod(degrees, 360.0) != 0.0) return angle;
  return float(angle + 0.003);
}

Quat axisAngle(float angle, const Vector3& axis) {
  const float s = std::sin(angle / 2);
  return Quat{std::cos(angle / 2), s * axis.x, s * axis.y, s * axis.z};
}

double dot(const Quat& a, const Quat& b) {
  return double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// The neighbour's value as the log difference sees it: when it lies on the
// far hemisphere it is replaced by its conjugate over its length.
Quat facing(const Quat& neighbour, const Quat& q) {
  if (dot(neighbour, q) >= 0.0) return neighbour;
  double length = std::sqrt(dot(neighbour, neighbour));
  if (length == 0.0) length = 1.0;
  return Quat{float(neighbour.w / length), float(-neighbour.x / length), float(-neighbour.y / length),
              float(-neighbour.z / length)};
}

// A key of a whole turn or more has no meaningful relative quaternion: its
// log is taken as one full turn about that key's own axis.
bool spinsFully(const SplineKey& from, const SplineKey& to) {
  return std::fabs(to.angleSum - from.angleSum) > kFullTurnLimit;
}

Quat fullTurnLog(const Vector3& axis) {
  return Quat{0.0f, kTwoPiFloat * axis.x, kTwoPiFloat * axis.y, kTwoPiFloat * axis.z};
}

// Log of the rotation from the previous key to key k.
Quat incomingLog(const SplineKey& prev, const SplineKey& key) {
  if (spinsFully(prev, key)) return fullTurnLog(key.axis);
  Quat log;
  quatLnDiff(facing(prev.value, key.value), key.value, &log);
  return log;
}

// Log of the rotation from key k to the next key.
Quat outgoingLog(const SplineKey& key, const SplineKey& next) {
  if (spinsFully(key, next)) return fullTurnLog(next.axis);
  Quat log;
  quatLnDiff(key.value, facing(next.value, key.value), &log);
  return log;
}

Quat expOf(float gx, float gy, float gz) {
  const float length = std::sqrt(gx * gx + gy * gy + gz * gz);
  const float factor = length > 0.0f ? std::sin(length) / length : 1.0f;
  return Quat{std::cos(length), gx * factor, gy * factor, gz * factor};
}

struct ControlWeights {
  float ksm, ksp, kdm, kdp;
};

// The TCB weights of key k; the spacing factors apply only between two
// neighbours.
ControlWeights controlWeights(const SplineKey& key, const SplineKey* prev, const SplineKey* next) {
  const float tm = 0.5f * (1 - key.tension);
  const float cm = 1 - key.continuity, cp = 2 - cm;
  const float bm = 1 - key.bias, bp = 2 - bm;
  float fp = 1.0f, fn = 1.0f;
  if (prev != nullptr && next != nullptr) {
    const float dt = 0.5f * (next->time - prev->time);
    if (dt != 0.0f) {  // neighbours at one time: leave the spacing neutral
      fp = (key.time - prev->time) / dt;
      fn = (next->time - key.time) / dt;
    }
    const float c = std::fabs(key.continuity);
    fp = fp + c - c * fp;
    fn = fn + c - c * fn;
  }
  return ControlWeights{tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

void keyControls(SplineKey* key, const SplineKey* prev, const SplineKey* next) {
  Quat gp{}, gn{};
  if (prev != nullptr) gp = incomingLog(*prev, *key);
  if (next != nullptr) gn = outgoingLog(*key, *next);
  if (prev == nullptr) gp = gn;
  if (next == nullptr) gn = gp;

  const ControlWeights w = controlWeights(*key, prev, next);
  const Quat ga{0.0f, 0.5f * ((w.kdp - 1) * gn.x + w.kdm * gp.x), 0.5f * ((w.kdp - 1) * gn.y + w.kdm * gp.y),
                0.5f * ((w.kdp - 1) * gn.z + w.kdm * gp.z)};
  const Quat gb{0.0f, 0.5f * ((1 - w.ksm) * gp.x - w.ksp * gn.x), 0.5f * ((1 - w.ksm) * gp.y - w.ksp * gn.y),
                0.5f * ((1 - w.ksm) * gp.z - w.ksp * gn.z)};
  const Quat q = key->value;
  quatMul(q, expOf(ga.x, ga.y, ga.z), &key->inTangent);
  quatMul(q, expOf(gb.x, gb.y, gb.z), &key->outTangent);
}

}  // namespace

void computeControls(SplineTrack* track) {
  SplineKey* keys = track->keys;
  const int n = track->keyCount;
  // The loop flag plays no part: the ends use their one neighbour.
  for (int k = 0; k < n; ++k)
    keyControls(&keys[k], k > 0 ? &keys[k - 1] : nullptr, k < n - 1 ? &keys[k + 1] : nullptr);
}

}  // namespace splines

SplineTrack* createRotationTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                                 const float* rotations) {
  SplineTrack* track = splines::allocateTrack(KEY_ROTATION, trackFlags, keyCount, headers, rotations);
  Quat accumulated{1.0f, 0.0f, 0.0f, 0.0f};
  float angleSum = 0.0f;
  for (int i = 0; i < keyCount; ++i) {
    SplineKey& key = track->keys[i];
    const float* rotation = &rotations[4 * i];
    const float angle = splines::withFullTurnNudge(rotation[0]);
    key.axis = Vector3{rotation[1], rotation[2], rotation[3]};
    angleSum += angle;
    key.angleSum = angleSum;
    quatMul(accumulated, splines::axisAngle(angle, key.axis), &accumulated);
    key.value = accumulated;
  }
  if (keyCount >= 2) splines::computeControls(track);
  return track;
}
