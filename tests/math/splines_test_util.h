// SPDX-License-Identifier: GPL-2.0-or-later
// Building tracks for the spline tests from a compact list of keys.
#pragma once

#include <memory>
#include <vector>

#include "math/splines.h"

struct KeySpec {
  int frame;
  // Vector keys: x, y, z. Float keys: the value. Rotation keys: angle,
  // axis x, y, z.
  std::vector<float> value;
  int flags = 0;  // TCB_USE_* bits
  float tension = 0, continuity = 0, bias = 0, easeTo = 0, easeFrom = 0;
};

struct TrackDeleter {
  void operator()(SplineTrack* track) const { destroyTrack(track); }
};
using TrackPtr = std::unique_ptr<SplineTrack, TrackDeleter>;

inline TrackPtr makeTrack(int keyType, int trackFlags, const std::vector<KeySpec>& keys) {
  std::vector<SplineKeyHeader> headers;
  std::vector<float> values;
  for (const KeySpec& k : keys) {
    headers.push_back(SplineKeyHeader{k.frame, k.flags, k.tension, k.continuity, k.bias, k.easeTo, k.easeFrom});
    values.insert(values.end(), k.value.begin(), k.value.end());
  }
  const int n = static_cast<int>(keys.size());
  switch (keyType) {
    case KEY_FLOAT: return TrackPtr(createFloatTrack(trackFlags, n, headers.data(), values.data()));
    case KEY_ROTATION: return TrackPtr(createRotationTrack(trackFlags, n, headers.data(), values.data()));
    default: return TrackPtr(createVectorTrack(trackFlags, n, headers.data(), values.data()));
  }
}

constexpr int kAllTcb = TCB_USE_TENSION | TCB_USE_CONTINUITY | TCB_USE_BIAS | TCB_USE_EASE_TO | TCB_USE_EASE_FROM;
