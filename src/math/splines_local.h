// SPDX-License-Identifier: GPL-2.0-or-later
// Internals shared by the spline files: track allocation, the tangent and
// control-quaternion builders, and the segment search used by evaluation.
#pragma once

#include "math/splines.h"

namespace splines {

// A zero-filled track of `keyCount` keys with type, count, flags, times and
// TCB values set from the headers; values and tangents are left to the
// caller. Misuse is fatal ("Null pointer !").
SplineTrack* allocateTrack(int keyType, int trackFlags, int keyCount, const SplineKeyHeader* headers,
                           const void* values);

// Fills the tangents of a vector or float track with two or more keys.
void computeTangents(SplineTrack* track);
// Fills the control quaternions of a rotation track with two or more keys.
void computeControls(SplineTrack* track);

// The frame as the track plays it: wrapped into the key range when the
// track repeats or loops.
float wrapFrame(const SplineTrack& track, float frame);

// Where a frame falls between keys `index` and `index + 1`; `u` is the
// eased segment parameter. `atSecondKey` marks a segment of zero length,
// which plays as the value of its second key.
struct SegmentPoint {
  int index;
  float u;
  bool atSecondKey;
};
// For a frame inside [first key, last key]. A frame that no segment holds
// (NaN) is reported as the end of the last segment.
SegmentPoint findSegment(const SplineTrack& track, float frame);

}  // namespace splines
