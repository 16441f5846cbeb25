// SPDX-License-Identifier: GPL-2.0-or-later
// Keyframe tracks of 3DS scenes: positions, rotations, scales, colours,
// fields of view and the like, with Kochanek-Bartels (tension, continuity,
// bias) tangents and ease in/out.
//
// Lifecycle: the node animators create their tracks once at load time from
// the keys of the .3ds file, evaluate them every frame, and destroy them at
// unload. All tangents and rotation control quaternions are computed at
// creation; evaluation is a segment search, the ease curve and one Hermite
// polynomial per component (or three slerps) and allocates nothing.
//
// Times are keyframer frame numbers; evaluation takes a float frame.
// Rotation keys are relative axis-angle rotations (radians) that are
// accumulated into absolute quaternions in key order. Matrix and quaternion
// conventions are those of math/math.h.
//
// Misuse (a null track, no keys, the wrong key type for an evaluator) ends
// the program through fatalError with "Null pointer !" or "Wrong keytype !".
#pragma once

#include "math/math.h"

constexpr int KEY_VECTOR = 1;
constexpr int KEY_FLOAT = 2;
constexpr int KEY_ROTATION = 3;

// Bits of a key's flag byte: which of its TCB values the file supplies. A
// value whose bit is clear is 0.
constexpr int TCB_USE_TENSION = 1;
constexpr int TCB_USE_CONTINUITY = 2;
constexpr int TCB_USE_BIAS = 4;
constexpr int TCB_USE_EASE_TO = 8;
constexpr int TCB_USE_EASE_FROM = 16;

// Bits of a track's flag word.
constexpr int TRACK_REPEAT_BIT = 2;
constexpr int TRACK_LOOP_BITS = 3;  // both low bits set

struct SplineKey {
  float time;  // frame number
  // Rotation keys: the accumulated rotation. Vector keys: x, y, z; float
  // keys: x (y, z are 0). w is 0 for both.
  Quat value;
  // Rotation keys: incoming / outgoing control quaternions. Vector and float
  // keys: incoming / outgoing tangent in x, y, z.
  Quat inTangent;
  Quat outTangent;
  float angleSum;  // rotation keys: radians of this key and all before it
  Vector3 axis;    // rotation keys: the axis as read, not normalised
  float tension, continuity, bias;
  float easeTo, easeFrom;  // 0..1 each
};

struct SplineTrack {
  int keyType;  // KEY_VECTOR, KEY_FLOAT or KEY_ROTATION
  int keyCount;  // at least 1
  SplineKey* keys;  // in file order, tracked allocation
  int repeat;  // 1: the frame wraps over the key range
  int loop;  // 1: wraps, and the ends' tangents see each other
};

// One key as the file gives it, before its value.
struct SplineKeyHeader {
  int frame;
  int flags;  // TCB_USE_* bits
  float tension, continuity, bias, easeTo, easeFrom;
};

// `values` holds three floats per key (x, y, z).
SplineTrack* createVectorTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                               const float* values);
// The same as createVectorTrack; light colours use it.
SplineTrack* createColorTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                              const float* values);
// `values` holds one float per key.
SplineTrack* createFloatTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                              const float* values);
// `rotations` holds four floats per key: angle (radians), axis x, y, z.
SplineTrack* createRotationTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                                 const float* rotations);
// Frees the keys and the track; null is ignored.
void destroyTrack(SplineTrack* track);

Vector3 evalVector(float frame, const SplineTrack* track);
// evalVector with every component clamped into [0, 1].
Vector3 evalColor(float frame, const SplineTrack* track);
float evalFloat(float frame, const SplineTrack* track);
// A pure rotation: the block of `out` holds the rotation rows, t = 0.
void evalRotation(float frame, const SplineTrack* track, Matrix34* out);

// The ease curve of one segment: maps the segment parameter u (0..1) with
// the ease-from value of the segment's first key and the ease-to value of
// its second key.
float easeCurve(float u, float easeFrom, float easeTo);
