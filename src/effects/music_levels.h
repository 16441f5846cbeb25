// SPDX-License-Identifier: GPL-2.0-or-later
// The smoothed music levels that swell the music-driven effects. Each is a
// running average of a music meter (audio/music_player.h), halved towards the
// new reading at every step, and shared by every instance of its effect in
// every layer: knotLevel by the torus knots (one step per frame), the two
// metaLevels by the metaballs (one step per active metaball effect per
// frame). While the music is not running the meters read 0.5, so the levels
// settle there.
// Lifecycle: process-wide values set at program start (0.5 and 0.33), moved
// only by the steps below on the main thread.
#pragma once

float knotLevel();
float metaLevelLeft();
float metaLevelRight();

// knotLevel = (musicLevel + knotLevel) * 0.5; returns the new value.
float stepKnotLevel();
// metaLevelLeft/Right = (musicLevelLeft/Right + metaLevelLeft/Right) * 0.5.
void stepMetaLevels();

// Back to the program-start values (tests).
void resetEffectLevels();
