// SPDX-License-Identifier: GPL-2.0-or-later
// Keyframe tracks of the keyframer nodes: the flag word, eight unused
// bytes, the key count, then per key its frame, its flag word with the TCB
// values it selects, and its value.
#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

constexpr size_t kKeyHeaderBytes = 6;  // frame and flag word; the TCB floats are optional
constexpr int kUnusedTrackBytes = 8;
constexpr size_t kShortestName = 1;    // an empty name is its terminator alone

// The five optional floats, in file order, with the flag bit that brings each.
bool readOptional(FieldReader& fields, int flags, int bit, float* value) {
  return (flags & bit) == 0 || fields.f32(value);
}

bool readKeyHeader(FieldReader& fields, SplineKeyHeader* header) {
  int32_t frame;
  uint16_t flags;
  if (!fields.i32(&frame) || !fields.u16(&flags)) return false;
  header->frame = frame;
  header->flags = flags;
  return readOptional(fields, flags, TCB_USE_TENSION, &header->tension) &&
         readOptional(fields, flags, TCB_USE_CONTINUITY, &header->continuity) &&
         readOptional(fields, flags, TCB_USE_BIAS, &header->bias) &&
         readOptional(fields, flags, TCB_USE_EASE_TO, &header->easeTo) &&
         readOptional(fields, flags, TCB_USE_EASE_FROM, &header->easeFrom);
}

// The track head; the key count must fit the bytes left at the smallest
// size a key can have, before anything is sized by it.
bool readTrackHead(FieldReader& fields, size_t smallestKey, int* flags, uint32_t* keyCount) {
  uint16_t trackFlags;
  unsigned char unused[kUnusedTrackBytes];
  if (!fields.u16(&trackFlags) || !fields.bytes(unused, kUnusedTrackBytes) || !fields.u32(keyCount)) return false;
  *flags = trackFlags;
  return fields.expectItems(*keyCount, smallestKey);
}

}  // namespace

bool readTrack(Context& ctx, const Chunk& chunk, int valuesPerKey, TrackBuild* track) {
  FieldReader fields(ctx, chunk);
  uint32_t keyCount;
  if (!readTrackHead(fields, kKeyHeaderBytes + 4 * size_t(valuesPerKey), &track->flags, &keyCount)) return false;
  track->valuesPerKey = valuesPerKey;
  track->headers.assign(keyCount, SplineKeyHeader{});
  track->values.assign(size_t(keyCount) * size_t(valuesPerKey), 0.0f);
  for (uint32_t i = 0; i < keyCount; ++i)
    if (!readKeyHeader(fields, &track->headers[i]) ||
        !fields.floats(&track->values[size_t(i) * size_t(valuesPerKey)], valuesPerKey))
      return false;
  return true;
}

bool readMorphTrack(Context& ctx, const Chunk& chunk, MorphBuild* track) {
  FieldReader fields(ctx, chunk);
  uint32_t keyCount;
  if (!readTrackHead(fields, kKeyHeaderBytes + kShortestName, &track->flags, &keyCount)) return false;
  track->headers.assign(keyCount, SplineKeyHeader{});
  track->names.assign(keyCount, std::string());
  for (uint32_t i = 0; i < keyCount; ++i) {
    char name[kName3ds];
    if (!readKeyHeader(fields, &track->headers[i]) || !fields.string(name, kName3ds)) return false;
    track->names[i] = name;
  }
  return true;
}

}  // namespace reader3ds
