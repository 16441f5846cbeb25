// SPDX-License-Identifier: GPL-2.0-or-later
#include "scene/node_tracks.h"

// Each wrapper passes the same four fields of a reader track to a different spline factory, so the
// caller's choice of wrapper decides the kind of track built.
SplineTrack* vectorTrackOf(const Track3ds& t) { return createVectorTrack(t.flags, t.keyCount, t.headers, t.values); }
SplineTrack* colorTrackOf(const Track3ds& t) { return createColorTrack(t.flags, t.keyCount, t.headers, t.values); }
SplineTrack* floatTrackOf(const Track3ds& t) { return createFloatTrack(t.flags, t.keyCount, t.headers, t.values); }
SplineTrack* rotationTrackOf(const Track3ds& t) {
  return createRotationTrack(t.flags, t.keyCount, t.headers, t.values);
}
