// Tracks from the reader's key lists.
#pragma once

#include "scene/reader3ds.h"
#include "scene/splines.h"

SplineTrack* vectorTrackOf(const Track3ds& t);
SplineTrack* colorTrackOf(const Track3ds& t);
SplineTrack* floatTrackOf(const Track3ds& t);
SplineTrack* rotationTrackOf(const Track3ds& t);
