// SPDX-License-Identifier: GPL-2.0-or-later
// Creation of tracks: the shared allocation and key set-up, the vector,
// colour and float creators, and destruction.
#include <climits>
#include <cstddef>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "math/splines_local.h"

namespace splines {
namespace {

float selected(int flags, int bit, float value) { return (flags & bit) != 0 ? value : 0.0f; }

// Sets only the time and the TCB values; the key's value and tangents are left to the creators.
void setHeader(SplineKey* key, const SplineKeyHeader& header) {
  key->time = float(header.frame);
  key->tension = selected(header.flags, TCB_USE_TENSION, header.tension);
  key->continuity = selected(header.flags, TCB_USE_CONTINUITY, header.continuity);
  key->bias = selected(header.flags, TCB_USE_BIAS, header.bias);
  key->easeTo = selected(header.flags, TCB_USE_EASE_TO, header.easeTo);
  key->easeFrom = selected(header.flags, TCB_USE_EASE_FROM, header.easeFrom);
}

}  // namespace

// The values are only tested for null, since their layout depends on the key type. FATAL ends the
// program, so creators use the result unchecked.
SplineTrack* allocateTrack(int keyType, int trackFlags, int keyCount, const SplineKeyHeader* headers,
                           const void* values) {
  if (keyCount <= 0 || headers == nullptr || values == nullptr) FATAL("Null pointer !");
  // A key count the tracker cannot size is as unusable as none at all.
  if (std::size_t(keyCount) > std::size_t(INT_MAX) / sizeof(SplineKey)) FATAL("Null pointer !");

  auto* track = static_cast<SplineTrack*>(TRACKED_MALLOC(int(sizeof(SplineTrack))));
  auto* keys = static_cast<SplineKey*>(TRACKED_MALLOC(int(sizeof(SplineKey)) * keyCount));
  if (track == nullptr || keys == nullptr) FATAL("Null pointer !");

  track->keyType = keyType;
  track->keyCount = keyCount;
  track->keys = keys;
  // Flags 2 give repeat alone, 3 give repeat and loop, and 1 gives neither.
  track->repeat = (trackFlags & TRACK_REPEAT_BIT) != 0 ? 1 : 0;
  track->loop = (trackFlags & TRACK_LOOP_BITS) == TRACK_LOOP_BITS ? 1 : 0;
  // Keys keep the order given and are not sorted; findSegment stops at the first key at or after
  // the frame, so times should ascend.
  for (int i = 0; i < keyCount; ++i) setHeader(&keys[i], headers[i]);
  return track;
}

}  // namespace splines

SplineTrack* createVectorTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                               const float* values) {
  SplineTrack* track = splines::allocateTrack(KEY_VECTOR, trackFlags, keyCount, headers, values);
  for (int i = 0; i < keyCount; ++i) {
    Quat& value = track->keys[i].value;
    value.x = values[3 * i];
    value.y = values[3 * i + 1];
    value.z = values[3 * i + 2];
  }
  // Tangents come after all values are stored. A lone key needs none, because evaluation returns
  // its value directly.
  if (keyCount >= 2) splines::computeTangents(track);
  return track;
}

SplineTrack* createColorTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                              const float* values) {
  // The track is a KEY_VECTOR one, as evalColor expects; clamping happens there, so keys may lie
  // outside 0..1.
  return createVectorTrack(trackFlags, keyCount, headers, values);
}

SplineTrack* createFloatTrack(int trackFlags, int keyCount, const SplineKeyHeader* headers,
                              const float* values) {
  SplineTrack* track = splines::allocateTrack(KEY_FLOAT, trackFlags, keyCount, headers, values);
  // The value sits in x because evalFloat runs the shared Hermite code and returns that component.
  for (int i = 0; i < keyCount; ++i) track->keys[i].value.x = values[i];
  if (keyCount >= 2) splines::computeTangents(track);
  return track;
}

void destroyTrack(SplineTrack* track) {
  if (track == nullptr) return;
  // The keys go first, as their pointer is read from the track.
  TRACKED_FREE(track->keys);
  TRACKED_FREE(track);
}
