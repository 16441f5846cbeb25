// SPDX-License-Identifier: GPL-2.0-or-later
// Tracks from the reader's key lists.
#pragma once

#include "reader3ds/reader3ds.h"
#include "math/splines.h"

SplineTrack* vectorTrackOf(const Track3ds& t);
SplineTrack* colorTrackOf(const Track3ds& t);
SplineTrack* floatTrackOf(const Track3ds& t);
SplineTrack* rotationTrackOf(const Track3ds& t);
