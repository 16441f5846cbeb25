// SPDX-License-Identifier: GPL-2.0-or-later
#include "effects/music_levels.h"

#include "audio/music_player.h"

namespace {

constexpr float kKnotLevelAtStart = 0.5f;
constexpr float kMetaLevelAtStart = 0.33f;

float g_knotLevel = kKnotLevelAtStart;
float g_metaLevelLeft = kMetaLevelAtStart;
float g_metaLevelRight = kMetaLevelAtStart;

}  // namespace

float knotLevel() { return g_knotLevel; }
float metaLevelLeft() { return g_metaLevelLeft; }
float metaLevelRight() { return g_metaLevelRight; }

float stepKnotLevel() {
  // A steady reading of 1.0 takes the level from 0.5 to 0.75, then 0.875, halving the gap at each
  // call.
  g_knotLevel = (musicLevel() + g_knotLevel) * 0.5f;
  return g_knotLevel;
}

// MetaballField::moveBalls steps these shared levels before reading them, so with two fields moved
// per frame the second sees further-smoothed values than the first.
void stepMetaLevels() {
  g_metaLevelLeft = (musicLevelLeft() + g_metaLevelLeft) * 0.5f;
  g_metaLevelRight = (musicLevelRight() + g_metaLevelRight) * 0.5f;
}

void resetEffectLevels() {
  g_knotLevel = kKnotLevelAtStart;
  g_metaLevelLeft = kMetaLevelAtStart;
  g_metaLevelRight = kMetaLevelAtStart;
}
